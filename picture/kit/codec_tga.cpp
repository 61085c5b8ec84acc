// TGA: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11) pictures,
// raw or run-length coded, 8, 15, 16, 24 and 32 bits, either row order.
// Written raw: colour-mapped for palette pictures, 24 or 32 bits otherwise.
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"

namespace picture::codec {

// Checks the header, reads the colour map, then walks the pixels in file order with one counter
// and works out the target row and column of each. The message set first serves every early return
// that doesn't set its own; it is cleared on success.
bool DecodeTga(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid TGA file";
    if (size < 18) return false;
    const std::uint8_t idLength = d[0], mapType = d[1], kind = d[2];
    const std::uint16_t mapFirst = Le16(d + 3), mapLength = Le16(d + 5);
    const std::uint8_t mapBits = d[7];
    const std::uint32_t width = Le16(d + 12), height = Le16(d + 14);
    const std::uint8_t bits = d[16], desc = d[17];
    const bool rle = kind >= 9;
    // Run-length kinds are the raw kinds plus 8, so 10 becomes 2. Kinds 0, 4 to 8 and 12 upwards
    // fall outside 1 to 3 and are refused below.
    const std::uint8_t base = rle ? kind - 8 : kind;
    if (base < 1 || base > 3 || mapType > 1) return false;
    if (base == 1 && (bits != 8 || mapType != 1)) return false;
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    if (base == 3 && bits != 8) return false;
    std::size_t pixels = 0;
    if (!CheckedPictureBytes(width, height, 1, pixels)) {
        error = "Picture size out of range";
        return false;
    }
    // Rounds up to whole bytes, so 15-bit pixels take two.
    const std::size_t pixelBytes = (bits + 7) / 8;
    std::size_t pos = 18 + std::size_t{idLength};
    std::vector<RgbQuad> palette;
    // A map may come with a true-colour or grey picture too. It is then not kept, but pos must
    // still move past it to reach the pixels.
    if (mapType == 1) {
        const std::size_t entryBytes = (mapBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4) return false;
        if (pos + entryBytes * mapLength > size) return false;
        if (base == 1) {
            // Entries land at mapFirst + k, so this bound keeps the writes inside the 256 entries;
            // those the file doesn't give keep their initial value.
            if (std::size_t{mapFirst} + mapLength > 256) return false;
            palette.resize(256);
        }
        for (std::size_t k = 0; k < mapLength; ++k) {
            const std::uint8_t* q = d + pos + k * entryBytes;
            RgbQuad c;
            if (entryBytes == 2) {
                const std::uint16_t v = Le16(q);
                // Scales 5 bits to 8 by * 255 / 31: 31 gives 255, 16 gives 131.
                c = MakeRgbQuad(static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31),
                                static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31),
                                static_cast<std::uint8_t>((v & 31) * 255 / 31));
            } else {
                c = RgbQuad{q[0], q[1], q[2], 0};
            }
            if (base == 1) palette[mapFirst + k] = c;
        }
        pos += entryBytes * mapLength;
    }
    // A raw picture needs all its bytes; a run-length one at least one packet
    // of 1 + pixelBytes per 128 pixels.
    std::size_t need = 0;
    if (rle) {
        // For 640 x 480 at 24 bits that is 2400 packets of 4 bytes, 9600 in all. This is only a
        // lower bound, so the loop below still checks each packet against the end.
        if (!CheckedMul((pixels + 127) / 128, 1 + pixelBytes, need)) return false;
    } else if (!CheckedMul(pixels, pixelBytes, need)) {
        return false;
    }
    // pos > size is tested first because size - pos would wrap around otherwise.
    if (pos > size || size - pos < need) {
        error = "TGA file too short for its picture";
        return false;
    }
    // A 16-bit pixel's top bit counts as alpha only if the descriptor declares attribute bits.
    const bool alpha = bits == 32 || (bits == 16 && (desc & 15) != 0);
    if (!img.Create(width, height, base == 2 ? 24 : 8, kTypeTga)) {
        error = img.GetLastError();
        return false;
    }
    if (base == 1) img.SetPalette(palette);
    if (alpha) img.AlphaCreate();
    const bool topDown = (desc & 0x20) != 0;
    const bool rightToLeft = (desc & 0x10) != 0;
    const std::uint8_t* s = d + pos;
    const std::uint8_t* end = d + size;
    // The packet state lives outside the pixel loop, so a packet may run on from one row into the
    // next.
    std::size_t run = 0;
    bool repeat = false;
    const std::uint8_t* value = nullptr;
    for (std::size_t n = 0; n < pixels; ++n) {
        const std::uint8_t* px;
        if (rle) {
            if (run == 0) {
                if (s >= end) return false;
                repeat = (*s & 0x80) != 0;
                // The low seven bits hold the count less one: 83 repeats one pixel 4 times, 03 is
                // followed by 4 separate pixels.
                run = (*s & 0x7F) + 1u;
                ++s;
                if (repeat) {
                    if (end - s < static_cast<std::ptrdiff_t>(pixelBytes)) return false;
                    // value points into the file's data and stays valid for the whole run.
                    value = s;
                    s += pixelBytes;
                }
            }
            if (repeat) {
                px = value;
            } else {
                if (end - s < static_cast<std::ptrdiff_t>(pixelBytes)) return false;
                px = s;
                s += pixelBytes;
            }
            --run;
        } else {
            px = s + n * pixelBytes;
        }
        const std::uint32_t r = static_cast<std::uint32_t>(n / width),
                            c0 = static_cast<std::uint32_t>(n % width);
        // Picture row 0 is the bottom one, which is also TGA's default order; only top-down files
        // need the row turned over.
        const std::uint32_t row = topDown ? height - 1 - r : r;
        const std::uint32_t col = rightToLeft ? width - 1 - c0 : c0;
        std::uint8_t* out = img.GetBits(row);
        if (base != 2) {
            out[col] = px[0];
        } else if (bits >= 24) {
            std::memcpy(out + 3 * col, px, 3);
            if (alpha) img.AlphaGetPointer(row)[col] = px[3];
        } else {
            const std::uint16_t v = Le16(px);
            out[3 * col] = static_cast<std::uint8_t>((v & 31) * 255 / 31);
            out[3 * col + 1] = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
            out[3 * col + 2] = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
            if (alpha) img.AlphaGetPointer(row)[col] = (v & 0x8000) ? 255 : 0;
        }
    }
    error.clear();
    return true;
}

// Appends an 18-byte header, for palette pictures a map of 256 entries, then the rows. The header
// fields go out in the order of the offsets DecodeTga reads.
bool EncodeTga(const CxImage& img, std::string& out, std::string& error) {
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    if (w > 0xFFFF || h > 0xFFFF) {
        error = "Picture too large for TGA";
        return false;
    }
    const bool mapped = img.GetBpp() <= 8;
    // Alpha is written only with true-colour pixels; a palette picture is written without it.
    const bool alpha = !mapped && img.HasAlpha();
    out.push_back(0);
    out.push_back(mapped ? 1 : 0);
    out.push_back(mapped ? 1 : 2);
    PutLe16(out, 0);
    PutLe16(out, mapped ? 256 : 0);
    out.push_back(mapped ? 24 : 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, w);
    PutLe16(out, h);
    out.push_back(static_cast<char>(mapped ? 8 : (alpha ? 32 : 24)));
    // The low four bits give the number of alpha bits. Bit 0x20 stays clear, which fits the loop
    // below that starts at row 0.
    out.push_back(static_cast<char>(alpha ? 8 : 0));  // bottom-up rows
    if (mapped) {
        for (std::size_t k = 0; k < 256; ++k) {
            // The header promises 256 entries, so a shorter palette is filled up to that number.
            const RgbQuad c = k < img.GetNumColors() ? img.GetPalette()[k] : RgbQuad{};
            out.push_back(static_cast<char>(c.blue));
            out.push_back(static_cast<char>(c.green));
            out.push_back(static_cast<char>(c.red));
        }
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const char*>(img.GetBits(y));
        if (!alpha) {
            out.append(s, img.RowBytes());
            continue;
        }
        const std::uint8_t* a = img.AlphaGetPointer(y);
        for (std::uint32_t x = 0; x < w; ++x) {
            // Colour and alpha are kept in separate planes and are interleaved here as blue,
            // green, red, alpha.
            out.append(s + 3 * x, 3);
            out.push_back(static_cast<char>(a[x]));
        }
    }
    return true;
}

}  // namespace picture::codec
