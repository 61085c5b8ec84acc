// Sun raster: a 32-byte big-endian header (magic 59 A6 6A 95, width, height,
// depth 1, 8, 24 or 32, data length, type 0 old, 1 standard, 2 run-length,
// 3 RGB, colour map type 0 none or 1 RGB planes, map length), the colour
// map, then rows padded to 16 bits. Run-length data: 80 00 is one 80 byte,
// 80 n v is n + 1 bytes v. 24 and 32-bit pixels are blue, green, red
// (type 3: red first); 32-bit pixels lead with a pad byte.
#include <algorithm>
#include <cstring>

#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {

bool DecodeRas(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid Sun raster file";
    if (size < 32 || Be32(d) != 0x59A66A95u) return false;
    const std::uint32_t width = Be32(d + 4), height = Be32(d + 8), depth = Be32(d + 12);
    const std::uint32_t type = Be32(d + 20), mapType = Be32(d + 24), mapLength = Be32(d + 28);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return false;
    if (type > 3 || mapType > 1 || (mapType == 0 && mapLength != 0)) return false;
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) {
        error = "Picture size out of range";
        return false;
    }
    if (mapLength > size - 32 || (mapType == 1 && (mapLength % 3 != 0 || mapLength > 768))) return false;
    const std::uint8_t* map = d + 32;
    const std::uint32_t mapColours = mapLength / 3;
    std::size_t rowBytes = (std::size_t{width} * depth + 7) / 8;
    rowBytes += rowBytes & 1;
    std::size_t need = 0;
    if (!CheckedMul(rowBytes, height, need)) return false;
    const std::uint8_t* src = d + 32 + mapLength;
    const std::size_t avail = size - 32 - mapLength;
    std::vector<std::uint8_t> unpacked;
    if (type == 2) {
        // A run of three bytes gives at most 256: a file that short for its
        // picture is refused before anything is reserved.
        if (need / 256 > avail / 3 + 1) {
            error = "Sun raster data too short for its picture";
            return false;
        }
        unpacked.reserve(need);
        for (std::size_t i = 0; i < avail && unpacked.size() < need;) {
            if (src[i] != 0x80) {
                unpacked.push_back(src[i++]);
            } else if (i + 1 < avail && src[i + 1] == 0) {
                unpacked.push_back(0x80);
                i += 2;
            } else if (i + 2 < avail) {
                const std::size_t n = std::min<std::size_t>(src[i + 1] + 1u, need - unpacked.size());
                unpacked.insert(unpacked.end(), n, src[i + 2]);
                i += 3;
            } else {
                break;
            }
        }
        if (unpacked.size() < need) {
            error = "Sun raster data too short for its picture";
            return false;
        }
        src = unpacked.data();
    } else if (avail < need) {
        error = "Sun raster file too short for its picture";
        return false;
    }
    const bool palette = depth <= 8;
    if (!img.Create(width, height, palette ? depth : 24, kTypeRas)) {
        error = img.GetLastError();
        return false;
    }
    if (palette && mapColours > 0) {
        std::vector<RgbQuad> pal(std::size_t{1} << depth);
        for (std::uint32_t i = 0; i < mapColours && i < pal.size(); ++i)
            pal[i] = MakeRgbQuad(map[i], map[mapColours + i], map[2 * mapColours + i]);
        img.SetPalette(pal);
    } else if (depth == 1) {
        img.SetPalette({MakeRgbQuad(255, 255, 255), MakeRgbQuad(0, 0, 0)});
    }
    const std::size_t step = depth / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* s = src + y * rowBytes;
        std::uint8_t* row = img.GetBits(height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (depth == 1) {
                row[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
            } else if (depth == 8) {
                row[x] = s[x];
            } else {
                const std::uint8_t* p = s + x * step + (depth == 32 ? 1 : 0);
                const bool rgb = type == 3;
                row[3 * x] = rgb ? p[2] : p[0];
                row[3 * x + 1] = p[1];
                row[3 * x + 2] = rgb ? p[0] : p[2];
            }
        }
    }
    return true;
}

}  // namespace picture::codec
