/*
 * Turns files into small list thumbnails on a background thread that can be left behind when a
 * decode takes too long. What the thread uses sits in a Shared block owned jointly by the worker
 * and the thread. Queue starts the thread on demand and stamps each job with the current
 * generation; NewGeneration raises that number, and Run skips jobs that carry another. The methods
 * use shared_ and thread_ themselves without a lock, so they belong on one controlling thread.
 */
#include "picture/thumbnail_worker.h"

#include <string>

#include "picture/image_types.h"
#include "picture/loading.h"

namespace picture {

ThumbResult DecodeThumbnail(const ThumbJob& job) {
    ThumbResult result;
    result.path = job.path;
    result.item = job.item;
    result.generation = job.generation;
    const ImageType type = GetImageTypeFromName(job.path);
    if (type == kTypeUnknown) return result;
    auto img = std::make_unique<CxImage>();
    if (type == kTypeJpeg) {
        img->SetJpegScale(8);  // decoded at one eighth of its size
        // The answer of the load is not looked at; the validity test below decides for both
        // branches.
        img->Load(job.path, kTypeJpeg);
    } else {
        // The loaders of every other type; RAW, HEIF and WebP in thumbnail mode.
        LoadPictureByType(job.path, *img);
    }
    if (!img->IsValid() || img->GetWidth() == 0) return result;
    // Written before the fitting, so a failed fit still reports the properties, without a picture.
    result.properties = std::to_wstring(img->GetWidth()) + L" x " + std::to_wstring(img->GetHeight()) +
                        L"  " + std::to_wstring(img->GetBpp()) + L" Bit";
    if (!img->Thumbnail(kThumbWidth, kThumbHeight, RgbQuad{255, 255, 255, 0})) return result;
    result.picture = std::move(img);
    return result;
}

ThumbnailWorker::ThumbnailWorker(Sink sink, Decoder decoder)
    : sink_(std::move(sink)),
      decoder_(std::move(decoder)),
      generation_(std::make_shared<std::atomic<std::uint32_t>>(1)) {}

ThumbnailWorker::~ThumbnailWorker() { Stop(); }

std::uint32_t ThumbnailWorker::Generation() const { return generation_->load(); }

std::uint32_t ThumbnailWorker::NewGeneration() {
    // fetch_add answers the old value, hence the + 1. A job already being decoded is not recalled:
    // its result arrives with the old number, which the receiver can compare with Generation().
    const std::uint32_t next = generation_->fetch_add(1) + 1;
    if (shared_) {
        // Older jobs can never be used: dropped at once rather than one by one.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        std::erase_if(shared_->jobs, [next](const ThumbJob& j) { return j.generation != next; });
    }
    return next;
}

std::size_t ThumbnailWorker::PendingJobs() const {
    // No Shared block exists before the first Queue or after Stop.
    if (!shared_) return 0;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->jobs.size();
}

void ThumbnailWorker::StartWorker() {
    if (thread_.joinable()) return;
    // Each thread gets a new block. A detached thread keeps its old one with the stop flag set, so
    // a restart cannot revive it. The generation counter is carried over, so numbers go on across
    // restarts.
    shared_ = std::make_shared<Shared>();
    shared_->sink = sink_;
    shared_->decoder = decoder_;
    shared_->generation = generation_;
    thread_ = std::thread(Run, shared_);
}

void ThumbnailWorker::Queue(long item, std::wstring path) {
    StartWorker();
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->jobs.push_back(ThumbJob{std::move(path), item, generation_->load()});
    shared_->woken = true;
    shared_->wake.notify_one();
}

void ThumbnailWorker::Run(std::shared_ptr<Shared> shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->woken || shared->stop.load(); });
        // Cleared under the lock before the queue is drained. A Queue call during a decode sets it
        // again, which costs at most one empty pass.
        shared->woken = false;
        while (!shared->stop.load() && !shared->jobs.empty()) {
            ThumbJob job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
            if (job.generation != shared->generation->load()) continue;
            lock.unlock();
            auto result = std::make_unique<ThumbResult>(shared->decoder(job));
            // The sink is called with this mutex held, so it must not call Queue, NewGeneration,
            // PendingJobs or Stop.
            lock.lock();
            // Under the lock, so that no result is handed over once Stop has set the flag.
            if (!shared->stop.load()) shared->sink(std::move(result));
        }
        if (shared->stop.load()) break;
    }
    shared->finished = true;
    shared->ended.notify_all();
}

void ThumbnailWorker::Stop(std::chrono::milliseconds wait) {
    if (!thread_.joinable()) return;
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->stop.store(true);
        shared_->jobs.clear();
        shared_->wake.notify_one();
        // Waiting releases the mutex, which Run needs to see the flag and set finished.
        finished = shared_->ended.wait_for(lock, wait, [&] { return shared_->finished; });
    }
    if (finished)
        thread_.join();
    else
        thread_.detach();  // still decoding; it holds its own state and calls no sink
    // Drops only the worker's share; a detached thread still holds its own.
    shared_.reset();
}

}  // namespace picture
