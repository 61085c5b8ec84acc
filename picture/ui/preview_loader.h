// The preview control's loader: one thread that decodes the newest requested
// file and hands the result to a target. No window type appears here.
//
// The thread shares one record with the loader (lock, path, counter, stop
// flag, target, decoder) and owns a reference to it, so a thread that
// outlives its control touches nothing of the control. Requests made while it
// decodes only replace the path; a result that a newer request has overtaken
// is dropped, and results go to the target only while it is set.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "picture/ui/preview_image.h"

namespace picture {

// The picture engine as the preview uses it. Decode runs on the loader
// thread (and, for synchronous loads, on the user-interface thread); the
// other two on the user-interface thread only.
class IPreviewDecoder {
public:
    virtual ~IPreviewDecoder() = default;
    // False when the file is no picture the program reads.
    virtual bool Decode(const std::wstring& path, PreviewImage& out) = 0;
    // The picture type of a path by its name; 0 when the program reads no such file.
    virtual std::uint32_t TypeOf(const std::wstring& path) const = 0;
    // Draws the picture options (rotation, effects, watermarks) over a preview
    // whose sides are `scaleX` and `scaleY` times the file's.
    virtual void ApplyTransforms(PreviewImage& picture, double scaleX, double scaleY) const = 0;
};

struct PreviewLoadResult {
    std::uint32_t request = 0;
    std::unique_ptr<PreviewImage> picture;  // none on failure
    bool success = false;
    std::uint16_t xDpi = 0;
    std::uint16_t yDpi = 0;
};

class PreviewLoader {
public:
    // Receives each result that is still the newest; called on the loader
    // thread with the loader's lock held, so it must only hand the result on.
    using Target = std::function<void(std::unique_ptr<PreviewLoadResult>)>;

    PreviewLoader(std::shared_ptr<IPreviewDecoder> decoder, Target target);
    ~PreviewLoader();  // Stop()
    PreviewLoader(const PreviewLoader&) = delete;
    PreviewLoader& operator=(const PreviewLoader&) = delete;

    // Asks for the file; starts the thread on the first request.
    void Request(const std::wstring& path);
    // The number of the newest request (1 before any).
    std::uint32_t Counter() const;

    // Clears the target, stops the thread and waits for it at most `wait`.
    // A thread that has not ended by then is left to finish on its own; it
    // delivers nothing. True when no thread is left running.
    bool Stop(std::chrono::milliseconds wait = std::chrono::milliseconds(5000));

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool signalled = false;  // the auto-reset event
        std::wstring path;
        std::atomic<std::uint32_t> counter{1};
        std::atomic<bool> stop{false};
        Target target;
        std::shared_ptr<IPreviewDecoder> decoder;
        bool ended = false;  // set by the thread as its last step
        std::condition_variable endedSignal;
    };
    static void ThreadProc(std::shared_ptr<Shared> shared);

    std::shared_ptr<IPreviewDecoder> decoder_;
    Target target_;
    std::uint32_t lastCounter_ = 1;  // carried over when a stopped loader starts again
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace picture
