// Size caps of every decoded or created picture, checked before a buffer is
// allocated, and size arithmetic that cannot wrap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace picture {

inline constexpr std::uint64_t kMaxSide = 32768;
inline constexpr std::uint64_t kMaxPixels = 256ull * 1024 * 1024;

// Bytes of a width x height x bytesPerPixel buffer, or false when a side is 0,
// a side or the area exceeds the caps, or the product does not fit size_t.
inline bool CheckedPictureBytes(std::uint64_t width, std::uint64_t height, std::size_t bytesPerPixel,
                                std::size_t& bytes) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    if (width * height > kMaxPixels) return false;  // both <= 2^15: no wrap
    std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return !__builtin_mul_overflow(area, bytesPerPixel, &bytes);
}

inline bool CheckedMul(std::size_t a, std::size_t b, std::size_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}
inline bool CheckedAdd(std::size_t a, std::size_t b, std::size_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}

}  // namespace picture
