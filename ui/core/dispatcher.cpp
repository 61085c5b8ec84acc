#include "ui/core/dispatcher.h"

#include <wx/app.h>
#include <wx/thread.h>

namespace ui {

WindowToken::WindowToken() : state_(std::make_shared<State>()) {}
WindowToken::~WindowToken() { Revoke(); }
void WindowToken::Revoke() { state_->live = false; }

Dispatcher& Dispatcher::Instance() {
    static Dispatcher* const instance = new Dispatcher();  // used by threads until the process ends
    return *instance;
}

bool Dispatcher::OnUiThread() { return wxThread::IsMain(); }

void Dispatcher::Post(const WindowToken& target, std::function<void()> work) {
    Queue(target.state(), std::move(work));
}

void Dispatcher::Post(std::function<void()> work) { Queue(nullptr, std::move(work)); }

void Dispatcher::Queue(std::shared_ptr<WindowToken::State> target, std::function<void()> work) {
    // The lock keeps Shutdown from passing between the check and the hand-over,
    // so nothing reaches an application that is being torn down.
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_.load() || wxTheApp == nullptr) return;
    // CallAfter queues an event, which is safe from any thread. The token's
    // state is read only when the closure runs, on the user-interface thread.
    wxTheApp->CallAfter([this, target = std::move(target), work = std::move(work)] {
        if (shutDown_.load()) return;
        if (target && !target->live) return;
        work();
    });
}

void Dispatcher::Shutdown() {
    std::lock_guard<std::mutex> lock(mutex_);
    shutDown_.store(true);
}

void Dispatcher::Restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    shutDown_.store(false);
}

bool Dispatcher::WaitFor(std::mutex& m, std::condition_variable& cv, const bool& done,
                         std::chrono::milliseconds timeout, const std::atomic<bool>* stop) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m);
    while (!done) {
        if (stop && stop->load()) return false;
        if (shutDown_.load()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Wake at least every 50 ms to see the stop flag.
        cv.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                        std::chrono::milliseconds(50)));
    }
    return true;
}

}  // namespace ui
