// Pictures made by the tests, and a decoder that serves them by path.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "picture/ui/preview_loader.h"

namespace picture_test {

picture::PreviewImage Generated(std::uint32_t w, std::uint32_t h);
picture::PreviewImage Plain(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Serves the pictures added under their paths (type 4); other paths fail
// (type 0). A held path waits in Decode until released.
class TestDecoder : public picture::IPreviewDecoder {
public:
    explicit TestDecoder(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) : delay_(delay) {}

    bool Decode(const std::wstring& path, picture::PreviewImage& out) override;
    std::uint32_t TypeOf(const std::wstring& path) const override;
    void ApplyTransforms(picture::PreviewImage& picture, double scaleX, double scaleY) const override;

    void Add(const std::wstring& path, picture::PreviewImage p);
    void Hold(const std::wstring& path);
    void Release(const std::wstring& path);
    bool WaitStarted(int n);
    bool WaitFinished(int n);
    int transforms() const { return transforms_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::wstring, picture::PreviewImage> pictures_;
    std::set<std::wstring> held_;
    int started_ = 0;
    int finished_ = 0;
    mutable int transforms_ = 0;  // user-interface thread only
    std::chrono::milliseconds delay_;
};

}  // namespace picture_test
