// PNM: P1 and P4 bitmaps, P2 and P5 grey maps, P3 and P6 pixel maps, with a
// maximum value up to 65535 (two big-endian bytes a sample above 255).
// Samples are scaled to 8 bits. The binary forms must hold every row; the
// text forms every sample, each within the maximum.
#include <cctype>

#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {
namespace {

struct Cursor {
    const std::uint8_t* d;
    std::size_t size;
    std::size_t pos;

    // Blanks and "#" comments up to the end of their line.
    void SkipBlanks() {
        while (pos < size) {
            if (d[pos] == '#') {
                while (pos < size && d[pos] != '\n' && d[pos] != '\r') ++pos;
            } else if (std::isspace(d[pos])) {
                ++pos;
            } else {
                break;
            }
        }
    }
    bool Number(std::uint32_t& v, std::uint32_t max) {
        SkipBlanks();
        if (pos >= size || d[pos] < '0' || d[pos] > '9') return false;
        std::uint64_t n = 0;
        while (pos < size && d[pos] >= '0' && d[pos] <= '9') {
            n = n * 10 + (d[pos++] - '0');
            if (n > max) return false;
        }
        v = static_cast<std::uint32_t>(n);
        return true;
    }
    // P1 allows digits without blanks between them.
    bool Bit(std::uint32_t& v) {
        SkipBlanks();
        if (pos >= size || (d[pos] != '0' && d[pos] != '1')) return false;
        v = d[pos++] - '0';
        return true;
    }
};

}  // namespace

bool DecodePnm(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid PNM file";
    if (size < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6' || !std::isspace(d[2])) return false;
    const int kind = d[1] - '0';
    const bool bitmap = kind == 1 || kind == 4, colour = kind == 3 || kind == 6, binary = kind >= 4;
    Cursor c{d, size, 2};
    std::uint32_t width = 0, height = 0, maxval = 1;
    if (!c.Number(width, 1u << 30) || !c.Number(height, 1u << 30)) return false;
    if (!bitmap && (!c.Number(maxval, 65535) || maxval == 0)) return false;
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) {
        error = "Picture size out of range";
        return false;
    }
    const std::size_t channels = colour ? 3 : 1;
    const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    if (binary) {
        // Exactly one blank ends the header.
        if (c.pos >= size || !std::isspace(d[c.pos])) return false;
        ++c.pos;
        const std::size_t rowBytes = bitmap ? (std::size_t{width} + 7) / 8 : width * channels * sampleBytes;
        if ((size - c.pos) / rowBytes < height) {
            error = "PNM file too short for its picture";
            return false;
        }
    } else if (bitmap ? size - c.pos < pixels : (size - c.pos + 1) / 2 < pixels * channels) {
        // Every text sample takes a digit, and all but P1's a blank after it
        // (the last may end the file).
        error = "PNM file too short for its picture";
        return false;
    }
    if (!img.Create(width, height, colour ? 24 : (bitmap ? 1 : 8), kTypePnm)) {
        error = img.GetLastError();
        return false;
    }
    if (bitmap) img.SetPalette({MakeRgbQuad(255, 255, 255), MakeRgbQuad(0, 0, 0)});
    auto scale = [maxval](std::uint32_t v) {
        return static_cast<std::uint8_t>(maxval == 255 ? v : (std::uint64_t{v} * 255 + maxval / 2) / maxval);
    };
    const std::size_t rowBits = (std::size_t{width} + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = img.GetBits(height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t s[3] = {0, 0, 0};
            for (std::size_t k = 0; k < channels; ++k) {
                if (kind == 4) {
                    s[k] = (d[c.pos + y * rowBits + (x >> 3)] >> (7 - (x & 7))) & 1;
                } else if (binary) {
                    const std::uint8_t* p = d + c.pos;
                    s[k] = sampleBytes == 2 ? Be16(p) : *p;
                    c.pos += sampleBytes;
                    if (s[k] > maxval) s[k] = maxval;
                } else if (kind == 1 ? !c.Bit(s[k]) : !c.Number(s[k], maxval)) {
                    img.Clear();
                    error = "PNM sample missing or out of range";
                    return false;
                }
            }
            if (bitmap) {
                row[x] = static_cast<std::uint8_t>(s[0]);
            } else if (colour) {
                row[3 * x] = scale(s[2]);
                row[3 * x + 1] = scale(s[1]);
                row[3 * x + 2] = scale(s[0]);
            } else {
                row[x] = scale(s[0]);
            }
        }
    }
    return true;
}

}  // namespace picture::codec
