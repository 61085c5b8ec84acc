// ICO and CUR: a 6-byte header (0, type 1 or 2, entry count), 16-byte
// directory entries, then per entry either a PNG file or a BMP without its
// file header whose height counts the colour rows and the AND-mask rows.
// The largest entry is read (deepest colour on a tie); it becomes 24 bits
// with an alpha plane from its own alpha or from the mask.
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {
namespace {

bool DecodeDib(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid icon bitmap";
    if (size < 40 || Le32(d) < 40 || Le32(d) > size) return false;
    const std::uint32_t header = Le32(d);
    const std::int32_t w = static_cast<std::int32_t>(Le32(d + 4));
    const std::int32_t h2 = static_cast<std::int32_t>(Le32(d + 8));
    const std::uint16_t bpp = Le16(d + 14);
    const std::uint32_t compression = Le32(d + 16);
    std::uint32_t used = Le32(d + 32);
    if (w <= 0 || h2 <= 0 || (h2 & 1) || compression != 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    const std::uint32_t width = static_cast<std::uint32_t>(w), height = static_cast<std::uint32_t>(h2) / 2;
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) return false;
    if (bpp <= 8 && (used == 0 || used > (1u << bpp))) used = 1u << bpp;
    if (bpp > 8) used = 0;
    const std::size_t xorRow = ((std::size_t{width} * bpp + 31) / 32) * 4;
    const std::size_t andRow = ((std::size_t{width} + 31) / 32) * 4;
    const std::size_t paletteAt = header, xorAt = paletteAt + 4 * std::size_t{used};
    const std::size_t andAt = xorAt + xorRow * height;
    // The mask may be missing in 32-bit entries; everything else must be there.
    const bool haveMask = size >= andAt && (size - andAt) / andRow >= height;
    if (size < andAt || (bpp != 32 && !haveMask)) {
        error = "Icon bitmap too short for its picture";
        return false;
    }
    if (!img.Create(width, height, 24, kTypeIco) || !img.AlphaCreate()) {
        error = img.GetLastError();
        return false;
    }
    bool anyAlpha = false;
    for (std::uint32_t y = 0; y < height; ++y) {  // stored bottom row first, as the kit keeps them
        const std::uint8_t* s = d + xorAt + y * xorRow;
        std::uint8_t* row = img.GetBits(y);
        std::uint8_t* alpha = img.AlphaGetPointer(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* c;
            if (bpp <= 8) {
                const unsigned shift = 8 - bpp - (x * bpp) % 8;
                const unsigned index = (s[x * bpp / 8] >> shift) & ((1u << bpp) - 1);
                if (index >= used) {
                    img.Clear();
                    return false;
                }
                c = d + paletteAt + 4 * index;
            } else {
                c = s + x * (bpp / 8);
            }
            row[3 * x] = c[0];
            row[3 * x + 1] = c[1];
            row[3 * x + 2] = c[2];
            alpha[x] = bpp == 32 ? c[3] : 255;
            anyAlpha |= bpp == 32 && c[3] != 0;
        }
    }
    // Without a usable alpha byte the mask says which pixels are transparent.
    if (haveMask && !anyAlpha) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* m = d + andAt + y * andRow;
            std::uint8_t* alpha = img.AlphaGetPointer(y);
            for (std::uint32_t x = 0; x < width; ++x) alpha[x] = ((m[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
        }
    } else if (!anyAlpha) {
        img.AlphaSet(255);
    }
    return true;
}

}  // namespace

bool DecodeIco(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid icon file";
    if (size < 6 || Le16(d) != 0 || (Le16(d + 2) != 1 && Le16(d + 2) != 2)) return false;
    const std::uint16_t count = Le16(d + 4);
    if (count == 0 || (size - 6) / 16 < count) return false;
    std::size_t best = 0;
    std::uint64_t bestArea = 0;
    std::uint32_t bestBits = 0;
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = d + 6 + 16 * i;
        const std::uint32_t length = Le32(e + 8), offset = Le32(e + 12);
        if (offset > size || length > size - offset || length < 8) continue;
        const std::uint64_t area = std::uint64_t{e[0] ? e[0] : 256u} * (e[1] ? e[1] : 256u);
        const std::uint32_t bits = Le16(e + 6);
        if (!found || area > bestArea || (area == bestArea && bits > bestBits)) {
            best = i;
            bestArea = area;
            bestBits = bits;
            found = true;
        }
    }
    if (!found) {
        error = "Icon file holds no entry inside the file";
        return false;
    }
    const std::uint8_t* e = d + 6 + 16 * best;
    const std::uint8_t* entry = d + Le32(e + 12);
    const std::size_t length = Le32(e + 8);
    bool ok;
    if (std::memcmp(entry, "\x89PNG", 4) == 0) {
        ok = DecodePng(entry, length, img, error);
        if (ok && img.GetBpp() != 24) ok = img.IncreaseBpp(24);
    } else {
        ok = DecodeDib(entry, length, img, error);
    }
    if (!ok) img.Clear();
    img.SetType(kTypeIco);
    return ok;
}

}  // namespace picture::codec
