// A decoded picture as the preview shows it: rows from the top, red, green
// and blue bytes, an optional alpha plane and the file's resolution. It
// holds no window type, so the loader thread and its tests never see one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

struct PreviewImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;    // width * height * 3, top row first
    std::vector<std::uint8_t> alpha;  // empty, or width * height
    std::uint16_t xDpi = 0;
    std::uint16_t yDpi = 0;
    std::int32_t exifOrientation = 1;  // as loaded; the transform step's automatic rotation reads it

    bool empty() const { return width == 0 || height == 0; }
    // A picture of one colour; false (and empty) when the size is too large.
    bool Create(std::uint32_t w, std::uint32_t h, std::uint8_t r = 255, std::uint8_t g = 255,
                std::uint8_t b = 255);
};

}  // namespace picture
