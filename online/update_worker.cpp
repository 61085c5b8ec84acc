#include "online/update_worker.h"

#include "online/promo.h"
#include "online/update_check.h"

namespace online {

UpdateWorker::UpdateWorker(OnlineServices services, IUpdateNotices& notices,
                           std::chrono::milliseconds wakeInterval)
    : services_(std::move(services)), notices_(notices), wakeInterval_(wakeInterval) {}

UpdateWorker::~UpdateWorker() { Stop(); }

void UpdateWorker::Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    ended_ = false;
    thread_ = std::thread([this] { Run(); });
}

void UpdateWorker::Stop() {
    {
        // Under the lock, so that the thread cannot miss the wake-up between
        // its look at the flag and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void UpdateWorker::Run() {
    bool first = true;
    while (!stop_) {
        ++passes_;
        try {
            Pass(first);
        } catch (...) {
            // A failed pass ends that pass only; the next one comes as usual.
        }
        first = false;
        if (ended_) return;
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, wakeInterval_, [this] { return stop_.load(); });
    }
}

void UpdateWorker::Pass(bool first) {
    const std::int64_t now = services_.Now();
    if (first) {
        CPromo promo(services_);
        if (promo.IsAvailable(&stop_) && !stop_) notices_.PromoReady();
    }
    if (stop_ || !services_.options) return;
    settings::AppSettings& s = services_.options->settings;
    std::int64_t last;
    {
        auto lock = s.Lock();
        last = s.lastUpdate;
    }
    if (!IsCheckDue(now, last)) return;

    const std::wstring version = FetchLatestVersion(services_, &stop_);
    if (!version.empty()) {
        s.SetLastUpdate(now);
        services_.options->Save();
        bool disabled, once;
        {
            auto lock = s.Lock();
            disabled = s.disableUpdates;
            once = s.onceMajorUpdate;
        }
        if (IsNewerVersion(version) && !(disabled && once) && !stop_)
            notices_.UpdateFound(version, IsMajorUpdate(version));
    }
    // The update dialog may have switched the check off meanwhile.
    auto lock = s.Lock();
    if (s.disableUpdates) ended_ = true;
}

}  // namespace online
