/*
 * Checks the background thread that repeats the update check until it is stopped or switched off.
 * A test starts a worker, waits for passes, notices or requests, ends the worker and compares what
 * it left behind. The notices arrive on the worker's thread and are read on the test's, so
 * RecordingNotices guards its data with a mutex. The settings are shared in the same way, and the
 * tests take their lock whenever they touch the time of the last check.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <condition_variable>

#include "online/update_worker.h"
#include "tests/online/online_test_support.h"

namespace online {
namespace {

using std::chrono::milliseconds;
using ::test::Reply;

// Keeps each notice and wakes a waiting test. The getters return copies made under the lock, so a
// test can go through them while the worker carries on.
class RecordingNotices : public IUpdateNotices {
public:
    void PromoReady() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++promos_;
        changed_.notify_all();
    }
    void UpdateFound(const std::wstring& version, bool major) override {
        std::lock_guard<std::mutex> lock(mutex_);
        updates_.emplace_back(version, major);
        changed_.notify_all();
    }
    int Promos() {
        std::lock_guard<std::mutex> lock(mutex_);
        return promos_;
    }
    std::vector<std::pair<std::wstring, bool>> Updates() {
        std::lock_guard<std::mutex> lock(mutex_);
        return updates_;
    }
    // The condition is tested on the stored count, so a notice that came before the call is not
    // missed and a spurious wake-up does no harm. The count covers all workers that used this
    // object: a test with a second worker waits for 2. Returns false when the time runs out.
    bool WaitForUpdates(std::size_t n, milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return updates_.size() >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int promos_ = 0;
    std::vector<std::pair<std::wstring, bool>> updates_;
};

// Linux has one entry per thread of the process in this folder; the entries "." and ".." are
// skipped. The result is 0 if the folder cannot be opened.
int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

class Worker : public test::OnlineTest {
protected:
    // Waits until the worker has begun n passes (each pass ends before the next begins).
    static bool WaitForPasses(const UpdateWorker& w, int n) {
        // Polls for about four seconds at most, then the return looks once more, so a slow worker
        // gives false and not a hang.
        for (int i = 0; i < 400 && w.Passes() < n; ++i) std::this_thread::sleep_for(milliseconds(10));
        return w.Passes() >= n;
    }
    // The worker writes this value from its own thread, hence the lock for a plain read.
    std::int64_t LastUpdate() {
        auto lock = options_->settings.Lock();
        return options_->settings.lastUpdate;
    }
    RecordingNotices notices_;
};

TEST_F(Worker, AnnouncesANewerVersionOnceADay) {
    server_.On("/actions/promos.php", Reply::Ok("7|b|c"));
    server_.On("/ver.html", Reply::Ok("2.0"));
    UpdateWorker worker(services_, notices_, milliseconds(20));
    worker.Start();
    ASSERT_TRUE(notices_.WaitForUpdates(1, milliseconds(5000)));
    // Four passes begun means three have ended, so a repeated notice would have been recorded by
    // now.
    ASSERT_TRUE(WaitForPasses(worker, 4));
    worker.Stop();
    EXPECT_EQ(notices_.Promos(), 1);  // first pass only
    // Exactly one notice: the first check stores the time, and the later passes find that no day
    // has gone by.
    EXPECT_EQ(notices_.Updates(), (std::vector<std::pair<std::wstring, bool>>{{L"2.0", true}}));
    EXPECT_EQ(LastUpdate(), now_);
    app::AppOptions reread;
    reread.Load();
    EXPECT_EQ(reread.settings.lastUpdate, now_);  // saved

    // A day later the next check comes; 1.5 is newer but not major.
    server_.On("/ver.html", Reply::Ok("1.5"));
    // A full day is exactly the limit at which a check is due again.
    now_ += 86400;
    UpdateWorker next(services_, notices_, milliseconds(20));
    next.Start();
    ASSERT_TRUE(notices_.WaitForUpdates(2, milliseconds(5000)));
    next.Stop();
    EXPECT_EQ(notices_.Updates().back(), std::make_pair(std::wstring(L"1.5"), false));
}

TEST_F(Worker, QuietForSameOlderMissingOrStalled) {
    struct Case {
        Reply reply;
        // Tells whether the time of the check is expected to be stored after this answer.
        bool recordsTheCheck;
    };
    const Case cases[] = {{Reply::Ok("1.0"), true},
                          {Reply::Ok("0.9"), true},
                          {Reply::Ok("junk"), true},
                          {Reply::Status(404, "2.0"), false},
                          {Reply::StallForever(), false}};
    for (const Case& c : cases) {
        {
            auto lock = options_->settings.Lock();
            // Zero stands for never checked, so each case starts out due and a stored time can
            // only come from its own worker.
            options_->settings.lastUpdate = 0;
        }
        server_.On("/ver.html", c.reply);
        UpdateWorker worker(services_, notices_, milliseconds(20));
        worker.Start();
        // A stalled request keeps its pass from ending, so passes are no measure here and the
        // requests are counted instead.
        if (c.reply.kind == Reply::Kind::Stall) {
            server_.WaitForRequests(server_.Requests().size() + 2, milliseconds(3000));
        } else {
            ASSERT_TRUE(WaitForPasses(worker, 3));
        }
        worker.Stop();
        // An answer that arrived counts as a check even if it is junk. A failed or stalled request
        // leaves 0, so the check stays due.
        EXPECT_EQ(LastUpdate(), c.recordsTheCheck ? now_.load() : 0);
    }
    EXPECT_TRUE(notices_.Updates().empty());
    EXPECT_EQ(notices_.Promos(), 0);  // the promo path answers 404
}

TEST_F(Worker, NotDueUntilADayHasPassedAndDueAfterAClockSetBack) {
    server_.On("/ver.html", Reply::Ok("2.0"));
    {
        auto lock = options_->settings.Lock();
        // An hour ago, well within the day.
        options_->settings.lastUpdate = now_ - 3600;
    }
    UpdateWorker worker(services_, notices_, milliseconds(20));
    worker.Start();
    ASSERT_TRUE(WaitForPasses(worker, 3));
    worker.Stop();
    // The passes did run, but none of them asked for the version; requests for other pages are
    // allowed.
    for (const auto& r : server_.Requests()) EXPECT_NE(r.Path(), "/ver.html");

    {
        auto lock = options_->settings.Lock();
        // A last check a year ahead counts as due, and the check then replaces it with the present
        // time. Without that rule a clock set back would silence the check for a year.
        options_->settings.lastUpdate = now_ + 365 * 86400;
    }
    UpdateWorker after(services_, notices_, milliseconds(20));
    after.Start();
    ASSERT_TRUE(notices_.WaitForUpdates(1, milliseconds(5000)));
    after.Stop();
    EXPECT_EQ(LastUpdate(), now_);
}

TEST_F(Worker, EndsByItselfOnceTheCheckIsSwitchedOff) {
    server_.On("/ver.html", Reply::Ok("2.0"));
    {
        auto lock = options_->settings.Lock();
        options_->settings.disableUpdates = true;
        options_->settings.onceMajorUpdate = true;
    }
    UpdateWorker worker(services_, notices_, milliseconds(20));
    worker.Start();
    // The wait comes before Stop(), since the thread has to finish without being told to.
    for (int i = 0; i < 400 && !worker.Ended(); ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(worker.Ended());
    // The switch does not prevent the first pass; it ends the loop after it.
    EXPECT_EQ(worker.Passes(), 1);
    worker.Stop();
    EXPECT_TRUE(notices_.Updates().empty());  // both switches on: no notice
}

// Closing the program while a request stalls: Stop() aborts it, wakes the
// thread and joins it well within 2 s, with the wait interval at its real 5 minutes.
TEST_F(Worker, StopsPromptlyWhileARequestStalls) {
    server_.On("/actions/promos.php", Reply::StallForever());
    // With both limits at five minutes no timeout can end the request in time, so only the abort
    // can.
    services_.textLimits.stall = services_.textLimits.total = std::chrono::minutes(5);
    auto worker = std::make_unique<UpdateWorker>(services_, notices_);
    worker->Start();
    ASSERT_TRUE(server_.WaitForRequests(1, milliseconds(5000)));
    const int running = ThreadCount();  // the worker and the server's stalled answer among them
    const auto start = std::chrono::steady_clock::now();
    // The destructor has to stop and join the thread, as Stop() is not called here.
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
    // Just the worker's thread is gone; the server's stalled answer still has its own.
    EXPECT_EQ(ThreadCount(), running - 1);

    // And while it sleeps between passes.
    server_.On("/actions/promos.php", Reply::Status(404));
    server_.On("/ver.html", Reply::Ok("1.0"));
    UpdateWorker sleeper(services_, notices_);
    sleeper.Start();
    ASSERT_TRUE(WaitForPasses(sleeper, 1));
    server_.WaitForRequests(server_.Requests().size() + 1, milliseconds(2000));
    const auto again = std::chrono::steady_clock::now();
    // The long default interval applies here too, so a Stop() that waited for the sleep to run out
    // would miss the limit by far.
    sleeper.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - again, milliseconds(2000));
}

}  // namespace
}  // namespace online
