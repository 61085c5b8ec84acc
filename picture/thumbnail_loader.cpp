/*
 * Decodes grid pictures on one background thread and shrinks each to its button's box. Queue puts
 * requests into a deque under mutex_; Run takes the oldest, decodes it with the lock released and
 * calls the sink with the lock held again. Forgetting reaches only requests still in the deque, so
 * a result can arrive for a button already forgotten. Start and Stop handle thread_ outside the
 * lock and belong on one controlling thread.
 */
#include "picture/thumbnail_loader.h"

#include <algorithm>

#include "picture/image_types.h"
#include "picture/loading.h"

namespace picture {

void FitThumbnailBox(int& boxWidth, int& boxHeight, std::uint32_t width, std::uint32_t height) {
    boxWidth = std::max(boxWidth, 1);
    boxHeight = std::clamp(boxHeight, 1, kThumbnailBoxMaxHeight);
    if (width == 0 || height == 0) return;
    if (width <= static_cast<std::uint32_t>(boxWidth) && height <= static_cast<std::uint32_t>(boxHeight)) {
        boxWidth = static_cast<int>(width);
        boxHeight = static_cast<int>(height);
        return;
    }
    // The limiting side fills the box; the other follows the picture's shape.
    const std::uint64_t w = width, h = height;
    // Cross-multiplying in 64 bits compares the shapes without fractions or overflow. For 4000 x
    // 3000 in 100 x 67, 268000 is below 300000, so the height limits and the width becomes 67 *
    // 4000 / 3000 = 89. A 10000 x 10 strip would get height 0, hence the minimum of 1.
    const std::uint64_t bw = static_cast<std::uint64_t>(boxWidth), bh = static_cast<std::uint64_t>(boxHeight);
    if (w * bh > h * bw) {
        boxHeight = static_cast<int>(std::max<std::uint64_t>(1, bw * h / w));
    } else {
        boxWidth = static_cast<int>(std::max<std::uint64_t>(1, bh * w / h));
    }
}

ThumbnailPicture DecodeThumbnailPicture(const ThumbnailRequest& request) {
    ThumbnailPicture result;
    result.button = request.button;
    result.boxWidth = request.boxWidth;
    result.boxHeight = request.boxHeight;
    try {
        if (GetImageTypeFromName(request.path) == kTypeUnknown) return result;
        auto img = std::make_unique<CxImage>();
        if (!LoadPictureByType(request.path, *img) || !img->IsValid()) return result;
        // Taken before resampling, so the file's own size is reported even when the resampling
        // fails.
        result.width = img->GetWidth();
        result.height = img->GetHeight();
        result.bpp = img->GetBpp();
        FitThumbnailBox(result.boxWidth, result.boxHeight, result.width, result.height);
        if (result.width != static_cast<std::uint32_t>(result.boxWidth) ||
            result.height != static_cast<std::uint32_t>(result.boxHeight)) {
            if (!img->ResampleFast(result.boxWidth, result.boxHeight)) return result;
        }
        result.picture = std::move(img);
    } catch (...) { result.picture.reset(); }
    return result;
}

ThumbnailLoader::ThumbnailLoader(Sink sink, Decoder decoder)
    : sink_(std::move(sink)), decoder_(std::move(decoder)) {}

ThumbnailLoader::~ThumbnailLoader() { Stop(); }

void ThumbnailLoader::Start() {
    // thread_ stays joinable until Stop has joined it, so a second Start does nothing.
    if (thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void ThumbnailLoader::Queue(ThumbnailRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeat is dropped even if its path or box differs; call Forget first to replace a request.
    // The one being decoded has left the deque and does not count.
    for (const auto& job : jobs_)
        if (job.button == request.button) return;
    jobs_.push_back(std::move(request));
    wake_.notify_one();
}

void ThumbnailLoader::Forget(std::uint64_t button) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(jobs_, [button](const ThumbnailRequest& r) { return r.button == button; });
}

void ThumbnailLoader::ForgetAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
}

std::size_t ThumbnailLoader::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void ThumbnailLoader::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so requests queued before Start or during a
        // decode are not missed.
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        ThumbnailRequest job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        std::unique_ptr<ThumbnailPicture> result;
        try {
            result = std::make_unique<ThumbnailPicture>(decoder_(job));
        } catch (...) {
            // A decoder that throws still yields a result with the button's number, so the
            // receiver gets an answer.
            result = std::make_unique<ThumbnailPicture>();
            result->button = job.button;
        }
        lock.lock();
        // Under the lock: once Stop has set the flag nothing more is handed over.
        if (stop_) return;
        // The sink runs with mutex_ held, so it must not call Queue, Forget, Pending or Stop.
        sink_(std::move(result));
    }
}

void ThumbnailLoader::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
        wake_.notify_all();
    }
    // Joined outside the lock, because Run needs mutex_ to wake up and see stop_.
    thread_.join();
}

}  // namespace picture
