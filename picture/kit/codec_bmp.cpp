// BMP: file header, then an info header of 12 (core), 40, 52, 56, 108 or 124
// bytes; 1, 4, 8, 16, 24 and 32 bits; uncompressed, bit fields, RLE8 and RLE4.
// Written as 1, 4 or 8 bits with a palette, 24 bits, or 32 bits with alpha.
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"

namespace picture::codec {
namespace {

// Turns the bytes of a BMP into a CxImage and a CxImage back into BMP bytes. Decoding checks
// headers, sizes and palette before it creates the picture, then either expands the run-length
// codes or unpacks the rows itself, with Mask pulling the colour fields out of 16 and 32 bit
// pixels. In the picture, pixels of up to 8 bits take one byte each, holding the palette index,
// and others take blue, green, red, with alpha in a separate plane. Row 0 is the bottom row in
// both directions, so the usual file order needs no flipping.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Position and width of one colour field, found from its lowest set bit. 0x03E0 gives shift 5 and
// 5 bits; a field value of 16 then scales to (16 * 255 + 15) / 31 = 132, and 31 to 255.
struct Mask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Mask(std::uint32_t m = 0) : mask(m) {
        // Without this return the search for the lowest set bit would never find one. A field left
        // at 0 bits reads as 0 in Get.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    std::uint8_t Get(std::uint32_t v) const {
        if (!bits) return 0;
        const std::uint32_t x = (v & mask) >> shift;
        // Shifting a 32 bit value by 32 is undefined, so a full-width field gets its maximum
        // directly.
        const std::uint32_t maxv = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(x) * 255 + maxv / 2) / maxv);
    }
};

// Runs of RLE8/RLE4 into rows (row 0 at the bottom, as the file stores them).
bool DecodeRle(const std::uint8_t* p, std::size_t n, bool rle4, CxImage& img) {
    const std::int64_t w = img.GetWidth(), h = img.GetHeight();
    std::int64_t x = 0, y = 0;
    std::size_t i = 0;
    auto put = [&](std::uint8_t v) {
        // Pixels outside the picture are dropped, yet x still advances, so an overlong run does
        // not wrap into the next row.
        if (x < w && y < h) img.GetBits(static_cast<std::uint32_t>(y))[x] = v;
        ++x;
    };
    // Data that ends without an end code is accepted; the pixels not reached keep what they held
    // before.
    while (i + 1 < n && y < h) {
        const std::uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count) {
            // For RLE4 the two nibbles alternate, high one first: count 3 with value 0x5A gives 5,
            // 10, 5.
            for (int k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // delta
            if (i + 1 >= n) return false;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {  // absolute run
            // Five RLE4 pixels take 3 bytes, and the step below moves on by 4 because absolute
            // runs are padded to an even length. Only the data bytes are checked, so a missing
            // last pad byte merely ends the loop.
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            if (i + bytes > n) return false;
            for (int k = 0; k < value; ++k)
                put(rle4 ? ((k & 1) ? (p[i + k / 2] & 15) : (p[i + k / 2] >> 4)) : p[i + k]);
            i += (bytes + 1) & ~std::size_t{1};
        }
    }
    return true;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    // The general message stands for each plain "return false" below; it is replaced where a more
    // exact reason is known and cleared on success.
    error = "Not a valid BMP file";
    // 26 bytes are the 14 byte file header plus the smallest info header, 12 bytes.
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    const std::uint32_t offBits = Le32(d + 10);
    const std::uint32_t hdr = Le32(d + 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bpp = 0, compression = kBiRgb, colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::int32_t xppm = 0, yppm = 0;
    std::size_t paletteEntry = 4;
    if (hdr == 12) {
        width = Le16(d + 18);
        height = static_cast<std::int16_t>(Le16(d + 20));
        bpp = Le16(d + 24);
        paletteEntry = 3;
    } else if (hdr >= 40 && hdr <= 124 && size >= 14 + std::size_t{hdr}) {
        width = static_cast<std::int32_t>(Le32(d + 18));
        height = static_cast<std::int32_t>(Le32(d + 22));
        bpp = Le16(d + 28);
        compression = Le32(d + 30);
        xppm = static_cast<std::int32_t>(Le32(d + 38));
        yppm = static_cast<std::int32_t>(Le32(d + 42));
        colorsUsed = Le32(d + 46);
        // Longer headers hold the masks inside themselves. With a 40 byte header they follow it
        // and are read further down, which also moves the earliest allowed pixel offset.
        if (hdr >= 52) {
            masks[0] = Le32(d + 54);
            masks[1] = Le32(d + 58);
            masks[2] = Le32(d + 62);
        }
        if (hdr >= 56) masks[3] = Le32(d + 66);
    } else {
        return false;
    }
    // A negative height marks rows stored from the top. The 64 bit type lets even the lowest 32
    // bit value be negated.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    std::size_t pixelBytes = 0;
    if (!CheckedPictureBytes(static_cast<std::uint64_t>(width < 0 ? 0 : width),
                             static_cast<std::uint64_t>(height), 1, pixelBytes)) {
        error = "Picture size out of range";
        return false;
    }
    const bool rle = compression == kBiRle8 || compression == kBiRle4;
    if (rle && (topDown || (compression == kBiRle8 && bpp != 8) || (compression == kBiRle4 && bpp != 4)))
        return false;
    std::size_t pos = 14 + hdr;
    if ((compression == kBiBitfields || compression == kBiAlphaBitfields) && hdr == 40) {
        const std::size_t n = compression == kBiAlphaBitfields ? 4 : 3;
        if (size < pos + 4 * n) return false;
        for (std::size_t k = 0; k < n; ++k) masks[k] = Le32(d + pos + 4 * k);
        pos += 4 * n;
    } else if (compression != kBiBitfields && compression != kBiAlphaBitfields && !rle &&
               compression != kBiRgb) {
        error = "Unsupported BMP compression";
        return false;
    }
    if (offBits < pos || offBits >= size) return false;
    // Row stride, padded to 4 bytes, and the whole uncompressed size.
    std::size_t rowBits = 0, stride = 0, total = 0;
    if (!CheckedMul(static_cast<std::size_t>(width), bpp, rowBits)) return false;
    // Three pixels of 24 bits are 72 bits, which round up to 3 words, or 12 bytes.
    stride = ((rowBits + 31) / 32) * 4;
    if (!CheckedMul(stride, static_cast<std::size_t>(height), total)) return false;
    // The subtraction cannot wrap because offBits is below size here. RLE data is exempt, as its
    // length does not follow from the dimensions.
    if (!rle && size - offBits < total) {
        error = "BMP file too short for its picture";
        return false;
    }
    std::vector<RgbQuad> palette;
    if (bpp <= 8) {
        // A count of 0 means a full palette, and larger counts are cut to what the depth can
        // index.
        std::size_t n = colorsUsed ? colorsUsed : (1u << bpp);
        if (n > (1u << bpp)) n = 1u << bpp;
        const std::size_t at = 14 + hdr;
        if (at + n * paletteEntry > size) return false;
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint8_t* q = d + at + k * paletteEntry;
            palette.push_back(RgbQuad{q[0], q[1], q[2], 0});
        }
    }
    if (!img.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    bpp <= 8 ? bpp : 24, kTypeBmp)) {
        error = img.GetLastError();
        return false;
    }
    // Pixels per metre to dots per inch, rounded: 2835 * 254 + 5000 = 725090, which gives 72.
    if (xppm > 0) img.SetXDPI(static_cast<std::int32_t>((xppm * 254LL + 5000) / 10000));
    if (yppm > 0) img.SetYDPI(static_cast<std::int32_t>((yppm * 254LL + 5000) / 10000));
    if (bpp <= 8) {
        // Fills the palette up so that each index the depth can express has an entry, even when
        // the file lists fewer.
        palette.resize(std::size_t{1} << bpp);
        img.SetPalette(palette);
    }
    const std::uint8_t* src = d + offBits;
    if (rle) {
        if (!DecodeRle(src, size - offBits, compression == kBiRle4, img)) return false;
        error.clear();
        return true;
    }
    bool hasAlpha = false;
    Mask mr, mg, mb, ma;
    if (bpp == 16 || bpp == 32) {
        const bool fields = compression == kBiBitfields || compression == kBiAlphaBitfields;
        // Without stored masks, 16 bit pixels are read as 5-5-5 and 32 bit pixels as 8-8-8 with
        // the top byte as alpha.
        if (!fields) {
            masks[0] = bpp == 16 ? 0x7C00 : 0xFF0000;
            masks[1] = bpp == 16 ? 0x03E0 : 0x00FF00;
            masks[2] = bpp == 16 ? 0x001F : 0x0000FF;
            masks[3] = bpp == 32 ? 0xFF000000u : 0;
        }
        mr = Mask(masks[0]);
        mg = Mask(masks[1]);
        mb = Mask(masks[2]);
        ma = Mask(masks[3]);
        hasAlpha = masks[3] != 0 && bpp == 32;
    }
    if (hasAlpha) img.AlphaCreate();
    bool anyAlpha = false;
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* s = src + r * stride;
        // In a top-down file of 4 rows, the first stored row goes to row 3.
        const std::uint32_t row = topDown ? h - 1 - r : r;
        std::uint8_t* out = img.GetBits(row);
        for (std::uint32_t x = 0; x < w; ++x) {
            switch (bpp) {
                case 1: out[x] = (s[x >> 3] >> (7 - (x & 7))) & 1; break;
                case 4: out[x] = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4); break;
                case 8: out[x] = s[x]; break;
                case 24: std::memcpy(out + 3 * x, s + 3 * x, 3); break;
                default: {
                    const std::uint32_t v = bpp == 16 ? Le16(s + 2 * x) : Le32(s + 4 * x);
                    out[3 * x] = mb.Get(v);
                    out[3 * x + 1] = mg.Get(v);
                    out[3 * x + 2] = mr.Get(v);
                    if (hasAlpha) {
                        const std::uint8_t a = ma.Get(v);
                        img.AlphaGetPointer(row)[x] = a;
                        anyAlpha |= a != 0;
                    }
                }
            }
        }
    }
    // 32-bit files that leave the fourth byte at 0 everywhere mean opaque.
    if (hasAlpha && !anyAlpha) img.AlphaDelete();
    error.clear();
    return true;
}

// Appends to out, while the offsets in the header count from "BM", so out has to be empty on entry
// to hold a proper file. Only 24 bit pictures with alpha become 32 bit.
bool EncodeBmp(const CxImage& img, std::string& out, std::string& error) {
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    const bool alpha = img.HasAlpha() && img.GetBpp() == 24;
    const std::uint32_t bpp = alpha ? 32 : img.GetBpp();
    const std::size_t stride = ((std::size_t{w} * bpp + 31) / 32) * 4;
    const std::size_t colours = bpp <= 8 ? (std::size_t{1} << bpp) : 0;
    const std::size_t offBits = 14 + 40 + colours * 4;
    std::size_t total = 0;
    // The file size goes into a 32 bit header field, so a larger total is refused before anything
    // is written.
    if (!CheckedMul(stride, h, total) || !CheckedAdd(total, offBits, total) || total > 0xFFFFFFFFu) {
        error = "Picture too large for BMP";
        return false;
    }
    out.reserve(total);
    out += "BM";
    PutLe32(out, static_cast<std::uint32_t>(total));
    PutLe32(out, 0);
    PutLe32(out, static_cast<std::uint32_t>(offBits));
    PutLe32(out, 40);
    PutLe32(out, w);
    // A positive height declares bottom-up rows, matching the order in which they are written
    // below.
    PutLe32(out, h);
    PutLe16(out, 1);
    PutLe16(out, bpp);
    PutLe32(out, kBiRgb);
    PutLe32(out, static_cast<std::uint32_t>(stride * h));
    // The reverse of the conversion in DecodeBmp: 72 gives 720127 / 254 = 2835.
    PutLe32(out, static_cast<std::uint32_t>((img.GetXDPI() * 10000LL + 127) / 254));
    PutLe32(out, static_cast<std::uint32_t>((img.GetYDPI() * 10000LL + 127) / 254));
    PutLe32(out, static_cast<std::uint32_t>(colours));
    PutLe32(out, 0);
    for (std::size_t k = 0; k < colours; ++k) {
        const RgbQuad c = k < img.GetNumColors() ? img.GetPalette()[k] : RgbQuad{};
        out.push_back(static_cast<char>(c.blue));
        out.push_back(static_cast<char>(c.green));
        out.push_back(static_cast<char>(c.red));
        out.push_back(0);
    }
    std::string row(stride, '\0');
    for (std::uint32_t y = 0; y < h; ++y) {
        // The 1 and 4 bit cases OR their pixels into the buffer, so bits of the previous row must
        // be gone first.
        std::fill(row.begin(), row.end(), '\0');
        const std::uint8_t* s = img.GetBits(y);
        for (std::uint32_t x = 0; x < w; ++x) {
            switch (bpp) {
                case 1: row[x >> 3] = static_cast<char>(row[x >> 3] | ((s[x] & 1) << (7 - (x & 7)))); break;
                case 4:
                    row[x >> 1] = static_cast<char>(row[x >> 1] | ((s[x] & 15) << ((x & 1) ? 0 : 4)));
                    break;
                case 8: row[x] = static_cast<char>(s[x]); break;
                case 24: std::memcpy(&row[3 * x], s + 3 * x, 3); break;
                case 32:
                    std::memcpy(&row[4 * x], s + 3 * x, 3);
                    row[4 * x + 3] = static_cast<char>(img.AlphaGetPointer(y)[x]);
                    break;
            }
        }
        out += row;
    }
    return true;
}

}  // namespace picture::codec
