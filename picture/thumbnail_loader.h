// The thumbnail grid's loader, without any window: one thread decodes the
// pictures that the user-interface thread asks for, in the order asked, and
// hands each result to a sink on its own thread. It never looks at a window:
// which buttons are visible is decided by the caller, and results go back
// by the button's number, never by a pointer. Stop ends and joins it.
#pragma once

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

// The box height of a grid thumbnail never exceeds this.
inline constexpr int kThumbnailBoxMaxHeight = 67;

struct ThumbnailRequest {
    std::uint64_t button = 0;  // the caller's number for the button
    std::wstring path;
    int boxWidth = 0;
    int boxHeight = 0;
};

struct ThumbnailPicture {
    std::uint64_t button = 0;
    std::unique_ptr<CxImage> picture;  // resampled to the box; none when the file gave no picture
    int boxWidth = 0;                  // the box the picture was fitted to
    int boxHeight = 0;
    std::uint32_t width = 0;  // of the file's picture
    std::uint32_t height = 0;
    std::uint32_t bpp = 0;
};

// The box for a picture: at most kThumbnailBoxMaxHeight high, and shrunk so
// that the picture keeps its shape; a picture smaller than the box keeps its
// own size. Never below 1 x 1 for a picture with a size.
void FitThumbnailBox(int& boxWidth, int& boxHeight, std::uint32_t width, std::uint32_t height);

// Loads the request's file by its picture type (nothing for type 0), takes
// its size and depth and resamples it to the fitted box by nearest pixel.
// Any thread; an exception counts as no picture.
ThumbnailPicture DecodeThumbnailPicture(const ThumbnailRequest& request);

class ThumbnailLoader {
public:
    using Decoder = std::function<ThumbnailPicture(const ThumbnailRequest&)>;
    // Called on the loader thread, never after Stop has returned; it must
    // only hand the result on (e.g. post it to the user-interface thread).
    using Sink = std::function<void(std::unique_ptr<ThumbnailPicture>)>;

    explicit ThumbnailLoader(Sink sink, Decoder decoder = DecodeThumbnailPicture);
    ~ThumbnailLoader();  // Stop()
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Starts the thread when none runs; queued requests are taken from then on.
    void Start();
    bool Running() const { return thread_.joinable(); }
    // Appends a request; one already waiting for the same button is kept.
    void Queue(ThumbnailRequest request);
    // Drops the waiting request of a button, or every waiting request.
    void Forget(std::uint64_t button);
    void ForgetAll();
    std::size_t Pending() const;
    // Asks the thread to end after the file it is decoding, and joins it.
    // Waiting requests are dropped.
    void Stop();

private:
    void Run();

    Sink sink_;
    Decoder decoder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ThumbnailRequest> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace picture
