#include "picture/ui/preview_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace picture {
namespace {

using namespace std::chrono_literals;

// Decodes any path into a 2 x 1 picture, after an optional hold: the first
// decode can be held until the test releases it, and every decode sleeps
// `delay` (a slow file).
class FakeDecoder : public IPreviewDecoder {
public:
    explicit FakeDecoder(std::chrono::milliseconds delay = 0ms, bool holdFirst = false)
        : delay_(delay), hold_(holdFirst) {}

    bool Decode(const std::wstring& path, PreviewImage& out) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            decoded_.push_back(path);
            cv_.notify_all();
            cv_.wait(lock, [&] { return !hold_; });
        }
        std::this_thread::sleep_for(delay_);
        if (path == L"bad") return false;
        out.Create(2, 1);
        out.xDpi = 72;
        out.yDpi = static_cast<std::uint16_t>(path.size());
        return true;
    }
    std::uint32_t TypeOf(const std::wstring&) const override { return 1; }
    void ApplyTransforms(PreviewImage&, double, double) const override {}
    void WaitForDecodes(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return decoded_.size() >= n; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = false;
        cv_.notify_all();
    }
    std::vector<std::wstring> decoded() {
        std::lock_guard<std::mutex> lock(mutex_);
        return decoded_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::chrono::milliseconds delay_;
    bool hold_;
    std::vector<std::wstring> decoded_;
};

// Collects what reaches the target.
struct Results {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::unique_ptr<PreviewLoadResult>> items;

    PreviewLoader::Target Target() {
        return [this](std::unique_ptr<PreviewLoadResult> r) {
            std::lock_guard<std::mutex> lock(mutex);
            items.push_back(std::move(r));
            cv.notify_all();
        };
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, limit, [&] { return items.size() >= n; });
    }
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }
};

TEST(PreviewLoader, QuickRequestsShowOnlyTheLast) {
    auto decoder = std::make_shared<FakeDecoder>(0ms, /*holdFirst=*/true);
    Results results;
    PreviewLoader loader(decoder, results.Target());
    EXPECT_EQ(loader.Counter(), 1u);
    loader.Request(L"first");
    decoder->WaitForDecodes(1);  // "first" is being decoded
    loader.Request(L"second");
    loader.Request(L"third");
    decoder->Release();
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_TRUE(loader.Stop());
    // "first" was overtaken and dropped, "second" was never decoded.
    EXPECT_EQ(decoder->decoded(), (std::vector<std::wstring>{L"first", L"third"}));
    ASSERT_EQ(results.size(), 1u);
    const PreviewLoadResult& r = *results.items[0];
    EXPECT_EQ(r.request, 4u);
    EXPECT_TRUE(r.success);
    ASSERT_NE(r.picture, nullptr);
    EXPECT_EQ(r.picture->width, 2u);
    EXPECT_EQ(r.yDpi, 5);  // "third"
}

TEST(PreviewLoader, EveryRequestInTurnIsDeliveredWhenNoneOvertakesIt) {
    auto decoder = std::make_shared<FakeDecoder>();
    Results results;
    PreviewLoader loader(decoder, results.Target());
    const std::wstring paths[] = {L"a", L"bad", L"", L"cc"};
    std::size_t expected = 0;
    for (const auto& p : paths) {
        loader.Request(p);
        if (p.empty()) continue;  // an empty path gives no result
        ASSERT_TRUE(results.WaitFor(++expected));
    }
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results.items[0]->success);
    EXPECT_FALSE(results.items[1]->success);  // a failed decode still answers
    EXPECT_EQ(results.items[1]->picture, nullptr);
    EXPECT_EQ(results.items[2]->request, 5u);
    EXPECT_EQ(results.items[2]->yDpi, 2);
}

TEST(PreviewLoader, StoppingWhileASlowDecodeRunsDeliversNothing) {
    // Stopped within the wait: the thread is joined after its decode.
    {
        auto decoder = std::make_shared<FakeDecoder>(100ms);
        Results results;
        {
            PreviewLoader loader(decoder, results.Target());
            loader.Request(L"slow");
            decoder->WaitForDecodes(1);
            EXPECT_TRUE(loader.Stop(5000ms));
            EXPECT_TRUE(loader.Stop());  // a second stop is harmless
        }
        EXPECT_EQ(results.size(), 0u);
    }
    // Not ended within the wait: the loader, its target and the results go
    // while the thread still decodes; the thread owns what it touches.
    auto decoder = std::make_shared<FakeDecoder>(300ms);
    auto results = std::make_unique<Results>();
    {
        auto loader = std::make_unique<PreviewLoader>(decoder, results->Target());
        loader->Request(L"slow");
        decoder->WaitForDecodes(1);
        EXPECT_FALSE(loader->Stop(20ms));
        loader.reset();
    }
    EXPECT_EQ(results->size(), 0u);
    results.reset();
    // The thread ends by itself and lets go of the decoder.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (decoder.use_count() > 1 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(decoder.use_count(), 1);
}

TEST(PreviewLoader, RequestsAfterAStopStartAgainWithTheCounterGoingOn) {
    auto decoder = std::make_shared<FakeDecoder>();
    Results results;
    PreviewLoader loader(decoder, results.Target());
    loader.Request(L"one");
    ASSERT_TRUE(results.WaitFor(1));
    loader.Stop();
    EXPECT_EQ(loader.Counter(), 2u);
    loader.Request(L"two");
    ASSERT_TRUE(results.WaitFor(2));
    EXPECT_EQ(results.items[1]->request, 3u);
}

}  // namespace
}  // namespace picture
