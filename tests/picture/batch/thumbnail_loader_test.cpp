/*
 * Follows a thumbnail request from fitting its box, through decoding one file, to delivery from a
 * background thread. Fitting and decoding are called directly, the latter on files in a temporary
 * folder. The loader tests pass in a decoder of their own, so the paths they queue need not exist
 * and only order, dropping, errors and stopping are checked. Results reach a Collector on the
 * loader thread while the test waits with a time limit; it is declared before the loader so that
 * it outlives the thread writing to it.
 */
#include "picture/thumbnail_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/path.h"
#include "tests/picture/pictures_support.h"

namespace picture {
namespace {

using namespace std::chrono_literals;

TEST(ThumbnailBox, KeepsTheShapeNeverEnlargesAndCapsTheHeight) {
    struct Case {
        int boxW, boxH;
        std::uint32_t w, h;
        int wantW, wantH;
    } cases[] = {
        {90, 70, 200, 100, 90, 45},  // wide: the width fills the box
        {90, 70, 100, 200, 33, 67},  // tall: the capped height fills it
        {90, 70, 300, 300, 67, 67},  // square, taller box than the cap
        {90, 50, 300, 300, 50, 50},  // box lower than the cap
        {90, 70, 40, 30, 40, 30},    // smaller than the box: own size
        {90, 70, 90, 67, 90, 67},    // exactly the box
        {90, 70, 20000, 2, 90, 1},   // a thin strip keeps one row
        {90, 70, 0, 0, 90, 67},      // no picture: only the cap
        {-5, -5, 10, 10, 1, 1},      // a box of nothing still has a pixel
    };
    for (const auto& c : cases) {
        int w = c.boxW, h = c.boxH;
        // The box goes in through w and h and comes back as the fitted size, hence the fresh
        // copies. For the 100 x 200 picture the height is capped at 67 and the width follows as 67
        // * 100 / 200 = 33.5, cut to 33.
        FitThumbnailBox(w, h, c.w, c.h);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
    }
}

class ThumbnailDecodeTest : public ::testing::Test {
protected:
    std::wstring Path(const std::string& name) {
        return platform::FromNativePath(folder_.path() + "/" + name);
    }
    platform::TempFolder folder_{"thumbload"};
};

TEST_F(ThumbnailDecodeTest, TakesTheFilesSizeAndDepthAndResamplesToTheBox) {
    ASSERT_TRUE(folder_.ok());
    const std::wstring png = Path("wide.png");
    ASSERT_TRUE(testing::Gradient(200, 100).Save(png, kTypePng));
    const ThumbnailPicture r = DecodeThumbnailPicture({7, png, 90, 70});
    EXPECT_EQ(r.button, 7u);
    EXPECT_EQ(r.width, 200u);
    EXPECT_EQ(r.height, 100u);
    EXPECT_EQ(r.bpp, 24u);
    ASSERT_TRUE(r.picture);
    EXPECT_EQ(r.picture->GetWidth(), 90u);
    EXPECT_EQ(r.picture->GetHeight(), 45u);
    // These hold the fitted size, not the 90 x 70 asked for, while width and height above keep the
    // file's own 200 x 100.
    EXPECT_EQ(r.boxWidth, 90);
    EXPECT_EQ(r.boxHeight, 45);

    const std::wstring gif = Path("small.gif");
    ASSERT_TRUE(testing::Indexed(30, 20, 8).Save(gif, kTypeGif));
    const ThumbnailPicture g = DecodeThumbnailPicture({8, gif, 90, 70});
    EXPECT_EQ(g.bpp, 8u);
    ASSERT_TRUE(g.picture);
    EXPECT_EQ(g.picture->GetWidth(), 30u);  // never enlarged
    EXPECT_EQ(g.picture->GetHeight(), 20u);
}

TEST_F(ThumbnailDecodeTest, NoPictureForOtherFilesBrokenFilesAndMissingOnes) {
    ASSERT_TRUE(folder_.ok());
    // The temporary streams close at the end of each statement, so the bytes are written out
    // before anything decodes them.
    std::ofstream(folder_.path() + "/notes.txt") << "text";
    std::ofstream(folder_.path() + "/broken.png") << "not a picture at all";
    for (const char* name : {"notes.txt", "broken.png", "missing.jpg"}) {
        const ThumbnailPicture r = DecodeThumbnailPicture({1, Path(name), 90, 70});
        EXPECT_FALSE(r.picture) << name;
        EXPECT_EQ(r.width * r.height * r.bpp, 0u) << name;
    }
}

// Results as the sink receives them, on the loader thread.
struct Collector {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::uint64_t> buttons;
    ThumbnailLoader::Sink Sink() {
        return [this](std::unique_ptr<ThumbnailPicture> r) {
            std::lock_guard<std::mutex> lock(m);
            buttons.push_back(r->button);
            cv.notify_all();
        };
    }
    // The predicate is tested under the lock before any waiting, so results that came earlier
    // count too. False means 20 seconds passed without enough of them.
    bool WaitFor(std::size_t n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 20s, [&] { return buttons.size() >= n; });
    }
    std::vector<std::uint64_t> Got() {
        std::lock_guard<std::mutex> lock(m);
        return buttons;
    }
};

ThumbnailPicture Echo(const ThumbnailRequest& r) {
    ThumbnailPicture p;
    p.button = r.button;
    return p;
}

TEST(ThumbnailLoader, DecodesInOrderOnceStartedSkippingDuplicatesAndForgotten) {
    Collector got;
    ThumbnailLoader loader(got.Sink(), Echo);
    for (std::uint64_t b : {1, 2, 3, 2, 4, 5}) loader.Queue({b, L"x.png", 10, 10});
    // Nothing has started the thread yet, so the count cannot change between queueing and this
    // check.
    EXPECT_EQ(loader.Pending(), 5u);  // the second request of 2 is the same job
    loader.Forget(3);
    EXPECT_FALSE(loader.Running());
    loader.Start();
    ASSERT_TRUE(got.WaitFor(4));
    // Queued after the first four were delivered, so the running thread has to pick up new work
    // without another Start.
    loader.Queue({9, L"y.png", 10, 10});
    ASSERT_TRUE(got.WaitFor(5));
    EXPECT_EQ(got.Got(), (std::vector<std::uint64_t>{1, 2, 4, 5, 9}));
    loader.ForgetAll();
    loader.Stop();
    EXPECT_FALSE(loader.Running());
}

TEST(ThumbnailLoader, DecoderExceptionGivesAnEmptyResult) {
    Collector got;
    ThumbnailLoader loader(got.Sink(), [](const ThumbnailRequest& r) -> ThumbnailPicture {
        // The throw leaves the loader no result to pass on, yet button 1 must still reach the
        // sink, and the thread must survive to decode job 2.
        if (r.button == 1) throw std::runtime_error("bad file");
        return Echo(r);
    });
    loader.Start();
    loader.Queue({1, L"a.png", 10, 10});
    loader.Queue({2, L"b.png", 10, 10});
    ASSERT_TRUE(got.WaitFor(2));
    EXPECT_EQ(got.Got(), (std::vector<std::uint64_t>{1, 2}));
}

// Stop waits for the decoding in progress, drops what waits and hands the
// finished decoding to no one.
TEST(ThumbnailLoader, StopJoinsTheThreadAndDeliversNothingAfterwards) {
    Collector got;
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<int> decodes{0};
    std::atomic<bool> decoding{false};
    ThumbnailLoader loader(got.Sink(), [&](const ThumbnailRequest& r) {
        decoding = true;
        ++decodes;
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        decoding = false;
        return Echo(r);
    });
    loader.Start();
    loader.Queue({1, L"a.png", 10, 10});
    {
        // Job 1 has to be inside the decoder before job 2 is queued; otherwise the pending count
        // below could be 2.
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return entered; }));
    }
    loader.Queue({2, L"b.png", 10, 10});
    ASSERT_EQ(loader.Pending(), 1u);
    // Stop empties the queue as it sets its flag: only then is the decoder let go.
    std::thread releaser([&] {
        while (loader.Pending() != 0) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(m);
        release = true;
        cv.notify_all();
    });
    // Blocks until the decoder returns, which is why the release has to come from another thread.
    loader.Stop();
    releaser.join();
    EXPECT_FALSE(decoding.load());
    EXPECT_FALSE(loader.Running());
    // Job 1 alone was decoded: job 2 was dropped from the queue, and the finished result of job 1
    // was discarded.
    EXPECT_EQ(decodes.load(), 1);
    EXPECT_TRUE(got.Got().empty());
}

}  // namespace
}  // namespace picture
