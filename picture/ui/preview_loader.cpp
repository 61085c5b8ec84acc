/*
 * Decodes files on a background thread and creates one-colour pictures. Request leaves a path and
 * a new number in the shared record; ThreadProc copies both under the lock, decodes without it and
 * compares the number again before it delivers.
 */
#include "picture/ui/preview_loader.h"

namespace picture {

// The side limit alone would let 32768 x 32768 through, four times the pixel limit; 32768 x 8192
// is exactly 2^28 pixels and still passes.
bool PreviewImage::Create(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    *this = PreviewImage();  // keeps nothing, the orientation included
    // The picture kit's caps: 32,768 pixels a side, 256 megapixels.
    if (w == 0 || h == 0 || w > 32768 || h > 32768 || std::uint64_t{w} * h > (std::uint64_t{1} << 28))
        return false;
    width = w;
    height = h;
    rgb.resize(std::size_t{w} * h * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    return true;
}

PreviewLoader::PreviewLoader(std::shared_ptr<IPreviewDecoder> decoder, Target target)
    : decoder_(std::move(decoder)), target_(std::move(target)) {}

PreviewLoader::~PreviewLoader() { Stop(); }

void PreviewLoader::Request(const std::wstring& path) {
    if (!shared_) {
        shared_ = std::make_shared<Shared>();
        // Numbers continue across a restart, so the first request ever gets 2 and no number comes
        // back after Stop.
        shared_->counter = lastCounter_;
        shared_->target = target_;
        shared_->decoder = decoder_;
        thread_ = std::thread(&PreviewLoader::ThreadProc, shared_);
    }
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->path = path;
        ++shared_->counter;
        // The flag remembers a wake-up that comes while the thread is decoding; its next wait then
        // returns at once.
        shared_->signalled = true;
    }
    shared_->wake.notify_one();
}

std::uint32_t PreviewLoader::Counter() const { return shared_ ? shared_->counter.load() : lastCounter_; }

bool PreviewLoader::Stop(std::chrono::milliseconds wait) {
    if (!shared_) return true;
    // With the record moved out, a later Request builds a new one and a new thread.
    std::shared_ptr<Shared> shared = std::move(shared_);
    lastCounter_ = shared->counter;
    bool ended;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // From here on nothing reaches the target, even from a thread that
        // is still decoding.
        shared->target = nullptr;
        shared->stop = true;
        shared->signalled = true;
        shared->wake.notify_one();
        // The wait releases the mutex, which the thread needs to set ended.
        ended = shared->endedSignal.wait_for(lock, wait, [&] { return shared->ended; });
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();  // it holds its own reference to everything it uses
    return ended;
}

void PreviewLoader::ThreadProc(std::shared_ptr<Shared> shared) {
    for (;;) {
        std::wstring path;
        std::uint32_t noted = 0;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->signalled; });
            shared->signalled = false;
            if (shared->stop) break;
            path = shared->path;
            noted = shared->counter;
        }
        // An empty path decodes nothing, yet its number already makes an older decode's result
        // outdated.
        if (path.empty()) continue;

        auto result = std::make_unique<PreviewLoadResult>();
        result->request = noted;
        auto picture = std::make_unique<PreviewImage>();
        // An exception that left the thread function would end the whole program.
        try {
            result->success = shared->decoder && shared->decoder->Decode(path, *picture) && !picture->empty();
        } catch (...) { result->success = false; }
        if (result->success) {
            result->xDpi = picture->xDpi;
            result->yDpi = picture->yDpi;
            result->picture = std::move(picture);
        }

        std::lock_guard<std::mutex> lock(shared->mutex);
        // Only the newest request's result goes out, and only while the
        // target is set; anything else is freed here.
        if (!shared->stop && shared->target && noted == shared->counter) shared->target(std::move(result));
    }
    // The break above left the inner block and so released the lock; taking it again here does not
    // block on itself.
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->ended = true;
    shared->endedSignal.notify_all();
}

}  // namespace picture
