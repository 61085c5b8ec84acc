// The background update check: a thread that, on its first pass, asks for the
// product recommendation, and on every pass checks the version once a day.
// It sleeps on a condition variable, so Stop() wakes it at once, and a
// request that is running when Stop() comes is aborted. Its notices go
// through IUpdateNotices on the worker thread; the window layer posts them on
// to the user-interface thread and never answers synchronously.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "online/services.h"

namespace online {

class IUpdateNotices {
public:
    virtual ~IUpdateNotices() = default;
    // A recommendation is available (first pass only).
    virtual void PromoReady() = 0;
    // A newer version; major when its whole-number part grew.
    virtual void UpdateFound(const std::wstring& version, bool major) = 0;
};

class UpdateWorker {
public:
    static constexpr std::chrono::milliseconds kWakeInterval{300000};

    UpdateWorker(OnlineServices services, IUpdateNotices& notices,
                 std::chrono::milliseconds wakeInterval = kWakeInterval);
    ~UpdateWorker();  // stops and joins
    UpdateWorker(const UpdateWorker&) = delete;
    UpdateWorker& operator=(const UpdateWorker&) = delete;

    // Starts the thread unless it runs already.
    void Start();
    // Sets the stop flag, aborts a running request, wakes the thread and joins it.
    void Stop();
    // The thread has ended on its own (the daily check was switched off).
    bool Ended() const { return ended_; }
    // Passes begun so far (tests wait on it).
    int Passes() const { return passes_; }

private:
    void Run();
    void Pass(bool first);

    OnlineServices services_;
    IUpdateNotices& notices_;
    std::chrono::milliseconds wakeInterval_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> passes_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace online
