// The single-instance lock: an flock on a file in the runtime folder. The
// kernel releases it when the holder ends in any way, SIGKILL included, so a
// dead first instance never blocks the next start.
#pragma once

#include <string>

namespace app {

inline constexpr char kInstanceLockName[] = "Kestovan Vuzadidud.lock";

class SingleInstanceLock {
public:
    enum class State {
        First,           // we hold the lock
        AlreadyRunning,  // another process holds it
        Unavailable,     // no lock could be taken; counts as no other instance
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();  // releases the lock
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock in `folder` (a checked runtime folder) without waiting.
    // For Unavailable, `error` says why and an "app.instance" line was logged.
    State Acquire(const std::string& folder, std::wstring& error);

private:
    int fd_ = -1;
};

}  // namespace app
