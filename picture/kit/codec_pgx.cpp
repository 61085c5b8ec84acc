// PGX (one grey component of a JPEG 2000 test picture): the text header
// "PG ML" (big-endian samples) or "PG LM" (little-endian), an optional sign,
// the bit depth 1-16, width and height, one line end, then the samples, one
// byte each up to 8 bits, two up to 16. Samples are scaled to 8 bits; signed
// ones are first moved up by half their range.
#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {
namespace {

bool Number(const std::uint8_t* d, std::size_t size, std::size_t& pos, std::uint32_t& v) {
    while (pos < size && d[pos] == ' ') ++pos;
    if (pos >= size || d[pos] < '0' || d[pos] > '9') return false;
    std::uint64_t n = 0;
    while (pos < size && d[pos] >= '0' && d[pos] <= '9') {
        n = n * 10 + (d[pos++] - '0');
        if (n > (1u << 30)) return false;
    }
    v = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

bool DecodePgx(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid PGX file";
    if (size < 12 || d[0] != 'P' || d[1] != 'G' || d[2] != ' ') return false;
    bool bigEndian = false;
    if (d[3] == 'M' && d[4] == 'L')
        bigEndian = true;
    else if (!(d[3] == 'L' && d[4] == 'M'))
        return false;
    std::size_t pos = 5;
    while (pos < size && d[pos] == ' ') ++pos;
    bool isSigned = false;
    if (pos < size && (d[pos] == '+' || d[pos] == '-')) isSigned = d[pos++] == '-';
    std::uint32_t depth = 0, width = 0, height = 0;
    if (!Number(d, size, pos, depth) || !Number(d, size, pos, width) || !Number(d, size, pos, height))
        return false;
    if (depth < 1 || depth > 16) return false;
    while (pos < size && d[pos] == ' ') ++pos;
    if (pos < size && d[pos] == '\r') ++pos;
    if (pos >= size || d[pos] != '\n') return false;
    ++pos;
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) {
        error = "Picture size out of range";
        return false;
    }
    const std::size_t sampleBytes = depth > 8 ? 2 : 1;
    if ((size - pos) / sampleBytes < pixels) {
        error = "PGX file too short for its picture";
        return false;
    }
    if (!img.Create(width, height, 8, kTypePgx)) {
        error = img.GetLastError();
        return false;
    }
    const std::uint32_t max = (1u << depth) - 1;
    const std::uint8_t* s = d + pos;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = img.GetBits(height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x, s += sampleBytes) {
            std::uint32_t v = sampleBytes == 1 ? s[0] : (bigEndian ? Be16(s) : Le16(s));
            v &= max;
            if (isSigned) v ^= 1u << (depth - 1);  // two's complement to offset form
            row[x] = static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
        }
    }
    return true;
}

}  // namespace picture::codec
