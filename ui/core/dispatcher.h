// Brings work from other threads to the user-interface thread.
//
// A window that receives work owns a WindowToken, made and reset on the
// user-interface thread. Post() may be called from any thread; the closure
// runs later on the user-interface thread, and only if the token is still
// live then, so a result never reaches a window that is gone. After
// Shutdown() (the application's exit) every post is dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ui {

class WindowToken {
public:
    WindowToken();
    ~WindowToken();  // revokes
    WindowToken(const WindowToken&) = delete;
    WindowToken& operator=(const WindowToken&) = delete;

    // Drops every closure posted for this window that has not run yet.
    // User-interface thread only (the destructor calls it).
    void Revoke();

    struct State {
        bool live = true;  // read and written on the user-interface thread only
    };
    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

class Dispatcher {
public:
    static Dispatcher& Instance();

    // Runs `work` on the user-interface thread while `target` is live.
    void Post(const WindowToken& target, std::function<void()> work);
    // Runs `work` on the user-interface thread while the application runs.
    void Post(std::function<void()> work);

    // Runs `work` on the user-interface thread and waits for its answer, at
    // most `timeout`, giving up early when `stop` becomes true. Empty when it
    // timed out, was stopped or was dropped. Never call it on the
    // user-interface thread.
    template <class T>
    std::optional<T> Ask(const WindowToken& target, std::function<T()> work,
                         std::chrono::milliseconds timeout, const std::atomic<bool>* stop = nullptr);

    // From now on every post is dropped. Called when the application ends.
    void Shutdown();
    // Accepting posts again (tests that make several applications).
    void Restart();
    bool IsShutDown() const { return shutDown_.load(); }

    // True on the user-interface thread.
    static bool OnUiThread();

private:
    void Queue(std::shared_ptr<WindowToken::State> target, std::function<void()> work);
    bool WaitFor(std::mutex& m, std::condition_variable& cv, const bool& done,
                 std::chrono::milliseconds timeout, const std::atomic<bool>* stop);

    std::atomic<bool> shutDown_{false};
    std::mutex mutex_;  // held while handing a closure to the application
};

template <class T>
std::optional<T> Dispatcher::Ask(const WindowToken& target, std::function<T()> work,
                                 std::chrono::milliseconds timeout, const std::atomic<bool>* stop) {
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::optional<T> answer;
    };
    auto shared = std::make_shared<Shared>();
    Post(target, [shared, work = std::move(work)] {
        std::optional<T> value(work());
        std::lock_guard<std::mutex> lock(shared->m);
        shared->answer = std::move(value);
        shared->done = true;
        shared->cv.notify_all();
    });
    if (!WaitFor(shared->m, shared->cv, shared->done, timeout, stop)) return std::nullopt;
    std::lock_guard<std::mutex> lock(shared->m);
    return std::move(shared->answer);
}

}  // namespace ui
