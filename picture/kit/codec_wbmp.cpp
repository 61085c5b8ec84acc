// WBMP type 0: two zero bytes, width and height as multi-byte numbers (seven
// bits a byte, high bit set on all but the last), then rows of (width + 7) / 8
// bytes, the leftmost pixel in the highest bit, a set bit white. The magic is
// weak, so the file must be exactly as long as its header declares.
#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {
namespace {

bool ReadMultiByte(const std::uint8_t* d, std::size_t size, std::size_t& pos, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {  // four bytes already exceed every allowed side
        if (pos >= size) return false;
        const std::uint8_t b = d[pos++];
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

}  // namespace

bool DecodeWbmp(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid WBMP file";
    if (size < 4 || d[0] != 0 || d[1] != 0) return false;
    std::size_t pos = 2;
    std::uint32_t width = 0, height = 0;
    if (!ReadMultiByte(d, size, pos, width) || !ReadMultiByte(d, size, pos, height)) return false;
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) {
        error = "Picture size out of range";
        return false;
    }
    const std::size_t rowBytes = (std::size_t{width} + 7) / 8;
    if (size - pos != rowBytes * height) {
        error = "WBMP file size does not match its header";
        return false;
    }
    if (!img.Create(width, height, 1, kTypeWbmp)) {
        error = img.GetLastError();
        return false;
    }
    img.SetPalette({MakeRgbQuad(0, 0, 0), MakeRgbQuad(255, 255, 255)});
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = d + pos + y * rowBytes;
        std::uint8_t* row = img.GetBits(height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) row[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

}  // namespace picture::codec
