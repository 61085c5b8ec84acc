// SKA: a 9-byte little-endian header (width and height of 16 bits, the bit
// depth as a power of two, which must be 3, and four bytes that nothing
// reads), a palette of 256 entries of blue, green, red and a spare byte,
// then width x height palette indices, top row first. The magic is weak, so
// the file must be exactly that long.
#include <algorithm>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {

bool DecodeSka(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid SKA file";
    constexpr std::size_t kHeader = 9, kPalette = 256 * 4;
    if (size < kHeader + kPalette || d[4] != 3) return false;
    const std::uint32_t width = Le16(d), height = Le16(d + 2);
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) return false;
    if (size - kHeader - kPalette != pixels) return false;
    if (!img.Create(width, height, 8, kTypeSka)) {
        error = img.GetLastError();
        return false;
    }
    std::vector<RgbQuad> palette(256);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t* p = d + kHeader + 4 * i;
        palette[i] = RgbQuad{p[0], p[1], p[2], 0};
    }
    img.SetPalette(palette);
    const std::uint8_t* s = d + kHeader + kPalette;
    for (std::uint32_t y = 0; y < height; ++y)
        std::copy(s + std::size_t{y} * width, s + std::size_t{y + 1} * width, img.GetBits(height - 1 - y));
    return true;
}

}  // namespace picture::codec
