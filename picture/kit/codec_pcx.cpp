// PCX: run-length coded planes. Read: 1 bit x 1 to 4 planes, 2, 4 or 8 bits
// x 1 plane (8 bits with the 256-colour palette at the end), 8 bits x 3 or 4
// planes. Written: 8 bits with a palette, or 3 planes of 8 bits.
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"

namespace picture::codec {

// Converts between PCX bytes and CxImage pictures. DecodePcx validates the 128-byte header,
// derives the result depth from bits and planes, sets the palette, then unpacks one scan line of
// consecutive planes at a time and merges them into pixels. EncodePcx goes the other way,
// splitting rows into planes that PutRunLength packs. In both directions rows are flipped, because
// the file starts at the top while the picture's row 0 is the bottom one. Palette pictures keep
// one index byte per pixel in memory, even at 1 or 4 bits.
bool DecodePcx(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid PCX file";
    if (size < 128 || d[0] != 0x0A || d[2] > 1) return false;
    const bool rle = d[2] == 1;
    const std::uint8_t bits = d[3];
    const std::int64_t xmin = Le16(d + 4), ymin = Le16(d + 6), xmax = Le16(d + 8), ymax = Le16(d + 10);
    const std::uint32_t planes = d[65];
    const std::size_t bytesPerLine = Le16(d + 66);
    if (xmax < xmin || ymax < ymin) return false;
    // The corners are inclusive: xmin 0 and xmax 319 give a width of 320. The order test above
    // keeps the difference from being negative.
    const auto width = static_cast<std::uint32_t>(xmax - xmin + 1);
    const auto height = static_cast<std::uint32_t>(ymax - ymin + 1);
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) {
        error = "Picture size out of range";
        return false;
    }
    int depth = 0;  // bits per pixel of the result
    if (bits == 1 && planes >= 1 && planes <= 4)
        depth = static_cast<int>(planes);
    else if ((bits == 2 || bits == 4 || bits == 8) && planes == 1)
        depth = bits;
    else if (bits == 8 && (planes == 3 || planes == 4))
        depth = 24;
    else
        return false;
    // A plane line must hold the whole width, or the pixel loops would read into the next plane or
    // past the line. At 1 bit, a width of 100 needs 13 bytes, since 12 give just 96 pixels.
    if (bytesPerLine * 8 < std::size_t{width} * bits) return false;
    std::size_t lineBytes = 0, total = 0;
    if (!CheckedMul(bytesPerLine, planes, lineBytes) || !CheckedMul(lineBytes, height, total)) return false;
    // A run packet of two bytes gives at most 63 bytes.
    const std::size_t need = rle ? (total + 62) / 63 * 2 : total;
    // For uncompressed files this is the sole length check: the copy loop below reads total bytes
    // without testing for the end.
    if (size - 128 < need) {
        error = "PCX file too short for its picture";
        return false;
    }
    if (!img.Create(width, height, depth == 24 ? 24 : (depth == 1 ? 1 : (depth <= 4 ? 4 : 8)), kTypePcx)) {
        error = img.GetLastError();
        return false;
    }
    const std::uint16_t hdpi = Le16(d + 12), vdpi = Le16(d + 14);
    if (hdpi) img.SetXDPI(hdpi);
    if (vdpi) img.SetYDPI(vdpi);
    std::vector<RgbQuad> palette;
    if (depth == 8) {
        // The 256-colour palette follows a 0x0C byte at the end of the file.
        if (size >= 769 + 128 && d[size - 769] == 0x0C) {
            for (int k = 0; k < 256; ++k) {
                const std::uint8_t* q = d + size - 768 + 3 * k;
                palette.push_back(MakeRgbQuad(q[0], q[1], q[2]));
            }
        } else {
            // Without the 0x0C marker, the indices are taken as grey levels.
            for (int k = 0; k < 256; ++k) {
                const auto v = static_cast<std::uint8_t>(k);
                palette.push_back(MakeRgbQuad(v, v, v));
            }
        }
        img.SetPalette(palette);
    } else if (depth <= 4) {
        if (depth == 1) {
            palette = {MakeRgbQuad(0, 0, 0), MakeRgbQuad(255, 255, 255)};
        } else {
            // The header table spans bytes 16 to 63. It is loaded whole even for depths 2 and 3,
            // which use just the first 4 or 8 entries.
            for (int k = 0; k < 16; ++k)
                palette.push_back(MakeRgbQuad(d[16 + 3 * k], d[17 + 3 * k], d[18 + 3 * k]));
        }
        img.SetPalette(palette);
    }
    std::vector<std::uint8_t> line(lineBytes);
    const std::uint8_t* s = d + 128;
    const std::uint8_t* end = d + size;
    // The run state lives outside the row loop, so a packet may continue into the next plane or
    // the next line.
    std::size_t run = 0;
    std::uint8_t value = 0;
    for (std::uint32_t r = 0; r < height; ++r) {
        for (std::size_t k = 0; k < lineBytes; ++k) {
            if (!rle) {
                line[k] = *s++;
                continue;
            }
            if (run == 0) {
                if (s >= end) return false;
                // Two set top bits mark a count in the low six bits, followed by the value: C5 07
                // gives five bytes of 07. Other bytes stand for themselves.
                if ((*s & 0xC0) == 0xC0) {
                    run = *s & 0x3F;
                    ++s;
                    if (s >= end) return false;
                    value = *s++;
                } else {
                    run = 1;
                    value = *s++;
                }
                if (run == 0) {
                    // Repeats the same k. At k = 0 the unsigned value wraps and the loop's
                    // increment brings it back to 0. The packet's two bytes are already consumed,
                    // so the loop still reaches the end of the data.
                    --k;  // a zero-length packet gives nothing
                    continue;
                }
            }
            line[k] = value;
            --run;
        }
        std::uint8_t* out = img.GetBits(height - 1 - r);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (depth == 24) {
                // Planes are stored red, green, blue, while the picture wants blue first.
                out[3 * x + 2] = line[x];
                out[3 * x + 1] = line[bytesPerLine + x];
                out[3 * x] = line[2 * bytesPerLine + x];
            } else if (bits == 1) {
                std::uint8_t v = 0;
                // Plane p supplies bit p of the index. For x = 10 the bit comes from byte 1 of
                // each plane, shifted right by 5.
                for (std::uint32_t p = 0; p < planes; ++p)
                    v = static_cast<std::uint8_t>(
                        v | (((line[p * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << p));
                out[x] = v;
            } else if (bits == 8) {
                out[x] = line[x];
            } else {
                // Pixels are packed from the high bits down. With 2 bits and x = 5, bit is 10, so
                // byte 1 is shifted right by 4 and masked with 3.
                const std::size_t bit = std::size_t{x} * bits;
                out[x] =
                    static_cast<std::uint8_t>((line[bit >> 3] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1));
            }
        }
        // The depth test keeps out 1-bit pictures with four planes, whose fourth plane is an index
        // bit and not alpha.
        if (planes == 4 && depth == 24) {
            if (r == 0) img.AlphaCreate();
            std::uint8_t* a = img.AlphaGetPointer(height - 1 - r);
            for (std::uint32_t x = 0; x < width; ++x) a[x] = line[3 * bytesPerLine + x];
        }
    }
    error.clear();
    return true;
}

namespace {

// Packs n bytes into runs of at most 63, the largest count six bits can hold. The encoder calls it
// once per plane line, so its runs do not cross line ends.
void PutRunLength(std::string& out, const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 63 && p[i + run] == p[i]) ++run;
        // A single byte with both top bits set would read back as a count, so it needs a packet
        // too: C1 becomes C1 C1, a lone 05 stays 05, and three 05 become C3 05.
        if (run > 1 || (p[i] & 0xC0) == 0xC0) out.push_back(static_cast<char>(0xC0 | run));
        out.push_back(static_cast<char>(p[i]));
        i += run;
    }
}

}  // namespace

// Pictures of up to 8 bits are written as 8-bit indices whatever their own depth, others as three
// planes. Alpha is not written.
bool EncodePcx(const CxImage& img, std::string& out, std::string& error) {
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    if (w > 0xFFFF || h > 0xFFFF) {
        error = "Picture too large for PCX";
        return false;
    }
    const bool mapped = img.GetBpp() <= 8;
    // Rounds the line up to an even length: 5 becomes 6. The extra byte stays 0, because the row
    // loops fill just the first w bytes of line.
    const std::size_t bytesPerLine = (std::size_t{w} + 1) & ~std::size_t{1};
    std::string hdr(128, '\0');
    hdr[0] = 0x0A;
    hdr[1] = 5;
    hdr[2] = 1;
    hdr[3] = 8;
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        hdr[at] = static_cast<char>(v & 0xFF);
        hdr[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    // The upper left corner at bytes 4 to 7 stays 0, so the inclusive lower right corner is the
    // size less one.
    put16(8, w - 1);
    put16(10, h - 1);
    put16(12, static_cast<std::uint32_t>(img.GetXDPI()));
    put16(14, static_cast<std::uint32_t>(img.GetYDPI()));
    hdr[65] = static_cast<char>(mapped ? 1 : 3);
    put16(66, static_cast<std::uint32_t>(bytesPerLine));
    put16(68, 1);
    out = hdr;
    std::vector<std::uint8_t> line(bytesPerLine);
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* s = img.GetBits(h - 1 - r);
        if (mapped) {
            std::memcpy(line.data(), s, w);
            PutRunLength(out, line.data(), bytesPerLine);
            continue;
        }
        // Counts down because pixels are stored blue, green, red and the file wants the red plane
        // first.
        for (int plane = 2; plane >= 0; --plane) {
            for (std::uint32_t x = 0; x < w; ++x) line[x] = s[3 * x + plane];
            PutRunLength(out, line.data(), bytesPerLine);
        }
    }
    // DecodePcx looks for the marker exactly 769 bytes before the end, so 256 entries must follow
    // it, with nothing after them. Colours the picture lacks are filled with default entries.
    if (mapped) {
        out.push_back(0x0C);
        for (std::size_t k = 0; k < 256; ++k) {
            const RgbQuad c = k < img.GetNumColors() ? img.GetPalette()[k] : RgbQuad{};
            out.push_back(static_cast<char>(c.red));
            out.push_back(static_cast<char>(c.green));
            out.push_back(static_cast<char>(c.blue));
        }
    }
    return true;
}

}  // namespace picture::codec
