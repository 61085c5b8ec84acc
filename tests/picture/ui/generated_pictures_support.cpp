/*
 * Builds preview pictures in memory and serves them through a decoder whose timing a test can
 * steer. A test adds pictures, may hold a path, lets a loader call Decode on its own thread, and
 * waits on the started and finished counts. The picture map, the held paths and these counts share
 * one mutex and one condition variable.
 */
#include "generated_pictures.h"

#include <cmath>

namespace picture_test {

picture::PreviewImage Generated(std::uint32_t w, std::uint32_t h) {
    picture::PreviewImage p;
    p.Create(w, h);
    // A sky gradient, a sun and a striped ground, so scaling faults show.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Rows run from the top with three bytes per pixel and no padding. Widening y first
            // keeps the product from overflowing 32 bits.
            std::uint8_t* px = &p.rgb[(std::size_t{y} * w + x) * 3];
            const double fy = static_cast<double>(y) / h, fx = static_cast<double>(x) / w;
            if (fy < 0.65) {
                px[0] = static_cast<std::uint8_t>(60 + 120 * fy);
                px[1] = static_cast<std::uint8_t>(120 + 100 * fy);
                px[2] = 230;
                const double dx = fx - 0.7, dy = fy - 0.25;
                // Both distances are turned into pixels, so the sun stays round at any aspect
                // ratio. Its radius is a tenth of the width, 10 pixels at a width of 100.
                if (dx * dx * w * w + dy * dy * h * h < 0.01 * w * w) px[0] = 255, px[1] = 210, px[2] = 40;
            } else {
                const bool stripe = (static_cast<int>(fx * 12 + fy * 6) % 2) == 0;
                px[0] = stripe ? 40 : 70;
                px[1] = stripe ? 140 : 170;
                px[2] = 50;
            }
        }
    // The two resolutions differ so that swapped axes show up.
    p.xDpi = 300;
    p.yDpi = 200;
    return p;
}

picture::PreviewImage Plain(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g,
                            std::uint8_t b) {
    picture::PreviewImage p;
    p.Create(w, h, r, g, b);
    p.xDpi = 72;
    p.yDpi = 72;
    return p;
}

bool TestDecoder::Decode(const std::wstring& path, picture::PreviewImage& out) {
    picture::PreviewImage found;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counted before the wait below, so WaitStarted can return while a held path is still
        // blocked.
        ++started_;
        cv_.notify_all();
        // The wait gives up the mutex, which lets Release and Add in. The lookup comes afterwards,
        // so a picture added during the hold is found.
        cv_.wait(lock, [&] { return held_.count(path) == 0; });
        auto it = pictures_.find(path);
        if (it == pictures_.end()) {
            // A failed decode counts as finished too, and leaves the output untouched.
            ++finished_;
            cv_.notify_all();
            return false;
        }
        found = it->second;
    }
    // Sleeps without the mutex, so other decodes and the waiting test can go on.
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    out = std::move(found);
    std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
    cv_.notify_all();
    return true;
}

std::uint32_t TestDecoder::TypeOf(const std::wstring& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_.count(path) ? 4 : 0;
}

void TestDecoder::ApplyTransforms(picture::PreviewImage&, double, double) const { ++transforms_; }

void TestDecoder::Add(const std::wstring& path, picture::PreviewImage p) {
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_[path] = std::move(p);
}
void TestDecoder::Hold(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(path);
}
void TestDecoder::Release(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase(path);
    // Wakes all waiters, since threads held on other paths share the same condition.
    cv_.notify_all();
}
bool TestDecoder::WaitStarted(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Gives up after five seconds with false, so a load that never starts fails the test and does
    // not hang it. The count runs from construction, not from the last call.
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return started_ >= n; });
}
bool TestDecoder::WaitFinished(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return finished_ >= n; });
}

}  // namespace picture_test
