// The file list's thumbnail worker, without any window: one thread takes
// jobs first in first out, decodes each into a 120 x 95 thumbnail and hands
// the result to a sink (on the worker's thread; the window side posts it to
// the user-interface thread). A generation number, raised each time the
// list is cleared, drops jobs of an older list before they are decoded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "picture/kit/ximage.h"

namespace picture {

inline constexpr int kThumbWidth = 120;
inline constexpr int kThumbHeight = 95;

struct ThumbJob {
    std::wstring path;
    long item = 0;
    std::uint32_t generation = 0;
};

struct ThumbResult {
    std::wstring path;
    long item = 0;
    std::uint32_t generation = 0;
    std::unique_ptr<CxImage> picture;  // none when the file gave no picture
    std::wstring properties;           // "<w> x <h>  <bpp> Bit" of the decoded picture
};

// Decodes the job's file by its picture type (JPEG at one eighth, the
// embedded RAW thumbnail, the converters' thumbnail modes) and fits it into
// 120 x 95 on white. Any thread; leaves no temporary file behind.
ThumbResult DecodeThumbnail(const ThumbJob& job);

class ThumbnailWorker {
public:
    using Decoder = std::function<ThumbResult(const ThumbJob&)>;
    // Receives each finished result on the worker's thread, never after Stop
    // has returned.
    using Sink = std::function<void(std::unique_ptr<ThumbResult>)>;

    explicit ThumbnailWorker(Sink sink, Decoder decoder = DecodeThumbnail);
    ~ThumbnailWorker();  // Stop()
    ThumbnailWorker(const ThumbnailWorker&) = delete;
    ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

    // Starts the thread when none runs and appends a job of the current
    // generation.
    void Queue(long item, std::wstring path);
    // A new generation (the list was cleared); pending older jobs are dropped.
    std::uint32_t NewGeneration();
    std::uint32_t Generation() const;
    // Asks the thread to end and waits for it up to `wait`. A thread still
    // decoding then is left to finish on its own: it owns what it uses and
    // calls the sink no more. After Stop, Queue starts a new thread.
    void Stop(std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
    bool Running() const { return thread_.joinable(); }
    std::size_t PendingJobs() const;

private:
    // Everything the thread touches, kept alive by the thread itself.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable ended;
        std::deque<ThumbJob> jobs;
        bool woken = false;  // the auto-reset wake event
        bool finished = false;
        std::atomic<bool> stop{false};
        std::shared_ptr<std::atomic<std::uint32_t>> generation;
        Sink sink;
        Decoder decoder;
    };
    static void Run(std::shared_ptr<Shared> shared);
    void StartWorker();

    Sink sink_;
    Decoder decoder_;
    std::shared_ptr<std::atomic<std::uint32_t>> generation_;
    std::shared_ptr<Shared> shared_;  // of the running thread
    std::thread thread_;
};

}  // namespace picture
