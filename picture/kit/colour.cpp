// Grey scale, the luminance histogram stretch and raising to 24 bits.
#include <algorithm>
#include <cstring>

#include "picture/kit/ximage.h"

namespace picture {
namespace {

// Integer weights adding up to 100, so the result stays within 0 to 255 and is rounded down: pure
// red (255, 0, 0) gives 7650 / 100 = 76.
inline std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((r * 30u + g * 59u + b * 11u) / 100u);
}

}  // namespace

bool CxImage::GrayScale() {
    if (!IsValid()) return false;
    // A palette picture is greyed through its palette alone. Pixel indices, depth and the
    // transparent index stay valid because no entry moves.
    if (bpp_ <= 8) {
        for (RgbQuad& p : palette_) {
            const std::uint8_t v = Luma(p.red, p.green, p.blue);
            p = RgbQuad{v, v, v, p.alpha};
        }
        return true;
    }
    // The grey picture is built aside, so a failed Create leaves this one untouched. Each new
    // index is the luminance itself, and the palette comes from Create. The alpha plane is not
    // replaced and still fits, as the size is unchanged.
    CxImage grey;
    if (!grey.Create(width_, height_, 8, type_)) return false;
    for (std::uint32_t y = 0; y < height_; ++y) {
        const std::uint8_t* s = GetBits(y);
        std::uint8_t* d = grey.GetBits(y);
        for (std::uint32_t x = 0; x < width_; ++x, s += 3) d[x] = Luma(s[2], s[1], s[0]);
    }
    data_ = std::move(grey.data_);
    palette_ = std::move(grey.palette_);
    bpp_ = 8;
    transIndex_ = -1;
    return true;
}

bool CxImage::HistogramStretch(std::int32_t method) {
    if (!IsValid() || method != 0) return false;
    // The darkest and lightest luminance of the picture become 0 and 255;
    // every channel is stretched by the same line.
    int lo = 255, hi = 0;
    if (bpp_ <= 8) {
        // Palette entries that no pixel uses must not widen the range, so the indices in use are
        // marked first.
        std::vector<bool> used(256, false);
        for (std::uint8_t i : data_) used[i] = true;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            if (!used[i]) continue;
            const int v = Luma(palette_[i].red, palette_[i].green, palette_[i].blue);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    } else {
        for (std::size_t i = 0; i < data_.size(); i += 3) {
            const int v = Luma(data_[i + 2], data_[i + 1], data_[i]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // A picture of one luminance has nothing to stretch, and hi - lo would be a zero divisor
    // below.
    if (hi <= lo) return true;
    // With lo 50 and hi 200, 125 maps to 75 * 255 / 150 = 127. The clamp is needed because a
    // single channel, or an unused palette entry, can lie outside lo to hi.
    std::uint8_t map[256];
    for (int v = 0; v < 256; ++v)
        map[v] = static_cast<std::uint8_t>(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
    if (bpp_ <= 8) {
        for (RgbQuad& p : palette_) p = RgbQuad{map[p.blue], map[p.green], map[p.red], p.alpha};
    } else {
        for (std::uint8_t& v : data_) v = map[v];
    }
    return true;
}

bool CxImage::IncreaseBpp(std::uint32_t bpp) {
    if (!IsValid()) return false;
    // Depth is only ever raised: a request at or below the present depth succeeds and changes
    // nothing.
    if (bpp <= bpp_) return true;
    if (bpp != 4 && bpp != 8 && bpp != 24) return false;
    if (bpp <= 8) {  // indices are kept one byte each already
        palette_.resize(std::size_t{1} << bpp);
        bpp_ = bpp;
        return true;
    }
    std::vector<std::uint8_t> rgb;
    try {
        rgb.resize(data_.size() * 3);
    } catch (const std::bad_alloc&) { return false; }
    // A 24-bit picture has no indices, so the transparent index is turned into alpha 0 on its
    // pixels. Both allocations come before data_ is replaced, so a failure leaves the pixels and
    // palette as they were.
    const bool keyed = transIndex_ >= 0 && alpha_.empty();
    if (keyed && !AlphaCreate()) return false;
    for (std::size_t i = 0; i < data_.size(); ++i) {
        const std::uint8_t k = data_[i];
        const RgbQuad c = k < palette_.size() ? palette_[k] : RgbQuad{};
        rgb[3 * i] = c.blue;
        rgb[3 * i + 1] = c.green;
        rgb[3 * i + 2] = c.red;
        if (keyed && k == transIndex_) alpha_[i] = 0;
    }
    data_ = std::move(rgb);
    palette_.clear();
    transIndex_ = -1;
    bpp_ = 24;
    return true;
}

}  // namespace picture
