/*
 * Drives a ThumbnailWorker through queueing, a change of list, stopping and destruction, then
 * checks DecodeThumbnail on real files. The worker tests replace decoding with a Gate, which holds
 * jobs until the test opens it, so the test can act while a job is known to be running. A job's
 * item and generation travel through the decoder into the result, and the Collector keeps whole
 * results for inspection. Both are declared before the worker, since its thread uses them.
 */
#include "picture/thumbnail_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "picture/kit/ximage.h"
#include "platform/file.h"
#include "platform/path.h"
#include "tests/picture/pictures_support.h"

namespace picture {
namespace {

using namespace std::chrono_literals;

// Collects results as the sink receives them.
struct Collector {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::unique_ptr<ThumbResult>> results;

    ThumbnailWorker::Sink Sink() {
        return [this](std::unique_ptr<ThumbResult> r) {
            std::lock_guard<std::mutex> lock(m);
            results.push_back(std::move(r));
            cv.notify_all();
        };
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds t = 20s) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, t, [&] { return results.size() >= n; });
    }
    std::vector<long> Items() {
        std::lock_guard<std::mutex> lock(m);
        std::vector<long> out;
        for (auto& r : results) out.push_back(r->item);
        return out;
    }
};

// A decoder that waits at a gate, so that tests can act while a job runs.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // Not reset once set, so later jobs pass straight through.
    bool open = false;
    int entered = 0;

    ThumbnailWorker::Decoder Decoder() {
        return [this](const ThumbJob& job) {
            std::unique_lock<std::mutex> lock(m);
            ++entered;
            cv.notify_all();
            cv.wait(lock, [&] { return open; });
            ThumbResult r;
            r.path = job.path;
            r.item = job.item;
            r.generation = job.generation;
            return r;
        };
    }
    // The outcome of the wait is dropped: after 20 seconds the test simply goes on to its own
    // checks.
    void WaitEntered(int n) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, 20s, [&] { return entered >= n; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
};

TEST(ThumbnailWorker, StartsOnTheFirstJobAndKeepsTheOrder) {
    Collector got;
    Gate gate;
    gate.Open();
    ThumbnailWorker worker(got.Sink(), gate.Decoder());
    EXPECT_FALSE(worker.Running());
    for (long i = 0; i < 50; ++i) worker.Queue(i, L"/p/" + std::to_wstring(i) + L".jpg");
    EXPECT_TRUE(worker.Running());
    ASSERT_TRUE(got.WaitFor(50));
    std::vector<long> expected;
    for (long i = 0; i < 50; ++i) expected.push_back(i);
    EXPECT_EQ(got.Items(), expected);
    // Read without the lock: all 50 results have arrived, so the thread has nothing left to add.
    EXPECT_EQ(got.results[7]->path, L"/p/7.jpg");
    EXPECT_EQ(got.results[7]->generation, 1u);
}

TEST(ThumbnailWorker, ANewGenerationDropsPendingJobsOfTheOldList) {
    Collector got;
    Gate gate;
    ThumbnailWorker worker(got.Sink(), gate.Decoder());
    worker.Queue(0, L"/old/0.png");
    worker.Queue(1, L"/old/1.png");
    worker.Queue(2, L"/old/2.png");
    gate.WaitEntered(1);  // job 0 is being decoded
    // Job 0 is already in the decoder, so only jobs 1 and 2 can be dropped. Jobs start out in
    // generation 1, and this moves on to 2.
    EXPECT_EQ(worker.NewGeneration(), 2u);
    worker.Queue(0, L"/new/0.png");
    gate.Open();
    ASSERT_TRUE(got.WaitFor(2));
    worker.Stop();
    // The running job's result still arrives, marked with its generation, for
    // the receiver to drop; the waiting old jobs never ran.
    ASSERT_EQ(got.results.size(), 2u);
    // Both results carry item 0, so the item number alone could not tell the old list's picture
    // from the new one's.
    EXPECT_EQ(got.results[0]->generation, 1u);
    EXPECT_EQ(got.results[1]->path, L"/new/0.png");
    EXPECT_EQ(got.results[1]->generation, 2u);
    EXPECT_EQ(gate.entered, 2);
}

TEST(ThumbnailWorker, StopWhileDecodingHandsNoResultOverAndCanRestart) {
    Collector got;
    // The stopped thread may still be leaving after the test: its gate stays.
    static Gate gate;
    // Held by pointer so that the test can destroy it, and so end its thread, before reading the
    // results.
    auto worker = std::make_unique<ThumbnailWorker>(got.Sink(), gate.Decoder());
    worker->Queue(0, L"/slow.cr2");
    worker->Queue(1, L"/next.cr2");
    gate.WaitEntered(1);
    const auto start = std::chrono::steady_clock::now();
    // Job 0 cannot finish, so Stop has to give up after 100 ms; job 1 is still waiting and is
    // dropped. The 5 second limit below leaves room for a slow machine.
    worker->Stop(100ms);  // the decoder is still held at the gate
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(worker->Running());
    worker->Queue(2, L"/after.cr2");  // a fresh thread
    EXPECT_TRUE(worker->Running());
    // Lets both threads go on, the stopped one with item 0 and the new one with item 2; only item
    // 2 may arrive.
    gate.Open();
    ASSERT_TRUE(got.WaitFor(1));
    worker.reset();  // joins
    // The stopped thread finished its decode on its own but delivered nothing.
    ASSERT_EQ(got.results.size(), 1u);
    EXPECT_EQ(got.results[0]->item, 2);
}

TEST(ThumbnailWorker, DestroyedWithPendingJobsEndsPromptly) {
    Collector got;
    Gate gate;
    gate.Open();
    {
        ThumbnailWorker worker(got.Sink(), gate.Decoder());
        for (long i = 0; i < 1000; ++i) worker.Queue(i, L"/many/" + std::to_wstring(i) + L".gif");
    }
    // How many jobs finish before the destructor runs depends on timing, so any count up to 1000
    // is right; the point is that leaving the block does not hang.
    EXPECT_LE(got.results.size(), 1000u);
}

class DecodeThumbnailTest : public ::testing::Test {
protected:
    platform::TempFolder folder_{"thumbtest"};
    std::wstring Write(const CxImage& img, const std::string& name, ImageType type) {
        const std::wstring path = platform::FromNativePath(folder_.path() + "/" + name);
        CxImage copy = img;
        EXPECT_TRUE(copy.Save(path, type)) << name;
        return path;
    }
};

TEST_F(DecodeThumbnailTest, FitsEachTypeInto120x95WithItsProperties) {
    const CxImage picture = testing::Gradient(400, 200);
    struct Case {
        const char* name;
        ImageType type;
        const wchar_t* properties;
    };
    const Case cases[] = {
        {"a.jpg", kTypeJpeg, L"50 x 25  24 Bit"},  // decoded at one eighth
        {"b.png", kTypePng, L"400 x 200  24 Bit"},  {"c.bmp", kTypeBmp, L"400 x 200  24 Bit"},
        {"d.tif", kTypeTiff, L"400 x 200  24 Bit"}, {"e.gif", kTypeGif, L"400 x 200  8 Bit"},
    };
    for (const Case& c : cases) {
        // Item 4 and generation 9 must come back unchanged. The JPEG row reports the decoded size,
        // 400 / 8 = 50 by 200 / 8 = 25, where the other types report the full 400 x 200.
        const ThumbResult r = DecodeThumbnail(ThumbJob{Write(picture, c.name, c.type), 4, 9});
        EXPECT_EQ(r.item, 4);
        EXPECT_EQ(r.generation, 9u);
        EXPECT_EQ(r.properties, c.properties) << c.name;
        ASSERT_TRUE(r.picture) << c.name;
        EXPECT_EQ(r.picture->GetWidth(), 120u);
        // The whole box, although a 2:1 picture fitted to it would be 120 x 60.
        EXPECT_EQ(r.picture->GetHeight(), 95u);
    }
}

TEST_F(DecodeThumbnailTest, StatementAndBrokenFilesGiveNoPicture) {
    const std::wstring base = platform::FromNativePath(folder_.path());
    ASSERT_EQ(platform::WriteFileAtomic(folder_.path() + "/s.qfx", "OFXHEADER:100"),
              platform::WriteResult::Ok);
    ASSERT_EQ(platform::WriteFileAtomic(folder_.path() + "/broken.jpg", "not a picture"),
              platform::WriteResult::Ok);
    for (const wchar_t* name : {L"/s.qfx", L"/broken.jpg", L"/missing.png"}) {
        // A text file, a file with a picture's name but other content, and a missing file must all
        // end the same way.
        const ThumbResult r = DecodeThumbnail(ThumbJob{base + name, 0, 1});
        EXPECT_FALSE(r.picture) << name;
        EXPECT_TRUE(r.properties.empty()) << name;
    }
}

}  // namespace
}  // namespace picture
