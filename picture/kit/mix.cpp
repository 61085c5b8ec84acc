// Compositing of a source picture into this one. Picture pixel (x, y) meets
// source pixel (x + xOffset, y + yOffset), rows counted from the bottom.
// Source pixels are read through a bounds-checked read: outside the source
// they are transparent, so a negative offset can never read out of bounds.
#include <algorithm>

#include "picture/kit/ximage.h"

namespace picture {
namespace {

// Takes an int so that sums and differences arrive unwrapped: 200 + 100 gives 255 and 50 - 80
// gives 0.
inline std::uint8_t Sat(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void CxImage::Mix(const CxImage& src, std::int32_t op, std::int64_t xOffset, std::int64_t yOffset,
                  bool mixAlpha, bool skipSelection) {
    if (!IsValid() || !src.IsValid()) return;
    // The loops end where either picture ends: width 100, source width 60 and xOffset 10 leave 50
    // columns. A negative offset is not cut here: with -20, the first 20 columns have a negative
    // sx and count as outside the source.
    const std::int64_t rows = std::min<std::int64_t>(height_, std::int64_t{src.height_} - yOffset);
    const std::int64_t cols = std::min<std::int64_t>(width_, std::int64_t{src.width_} - xOffset);
    if (rows <= 0 || cols <= 0) return;
    // Alpha is written back only when the source has an alpha plane and the caller asks for it.
    // This picture then needs a plane of its own, made before the loops.
    const bool editAlpha = src.HasAlpha() && mixAlpha;
    if (editAlpha && !HasAlpha() && !AlphaCreate()) return;
    const bool srcKeyed = src.bpp_ <= 8 && src.transIndex_ >= 0;
    // A palette picture takes results by nearest palette entry; raise it so
    // blends keep their colours.
    if (bpp_ <= 8 && op != kOpDstCopy && !IncreaseBpp(24)) return;
    for (std::int64_t y = 0; y < rows; ++y) {
        for (std::int64_t x = 0; x < cols; ++x) {
            const std::int64_t sx = x + xOffset, sy = y + yOffset;
            // Unless selections are skipped, a pixel is changed only if it is selected in both
            // pictures, each tested at its own coordinates.
            if (!skipSelection && !(SelectionIsInside(x, y) && src.SelectionIsInside(sx, sy))) continue;
            const bool inside = src.IsInside(sx, sy);
            RgbQuad d = GetPixelColor(x, y, true);
            const RgbQuad s = inside ? src.GetPixelColor(sx, sy, true) : RgbQuad{};
            // Three things make a source pixel transparent: lying outside the source, alpha 0, or
            // carrying the transparent index of a palette picture. Only the operations that test
            // this flag honour it.
            const bool transparent = !inside || (src.HasAlpha() && s.alpha == 0) ||
                                     (srcKeyed && src.GetPixelIndex(sx, sy) == src.transIndex_);
            // Starts as the present pixel, so an operation that breaks early, or an unknown op,
            // writes the old colour back.
            RgbQuad r = d;
            switch (op) {
                // Ordinary blending by source alpha, scaled by the source's alphaMax_. At level
                // 128, 100 under 200 gives (100 * 127 + 200 * 128) / 255 = 150. Without an alpha
                // plane the level is 255 and the source replaces the pixel.
                case kOpScreen: {
                    if (transparent) break;
                    const int level = src.HasAlpha() ? s.alpha * src.alphaMax_ / 255 : 255;
                    if (level == 0) break;
                    if (level == 255) {
                        r = s;
                    } else {
                        r.blue = static_cast<std::uint8_t>((d.blue * (255 - level) + s.blue * level) / 255);
                        r.green =
                            static_cast<std::uint8_t>((d.green * (255 - level) + s.green * level) / 255);
                        r.red = static_cast<std::uint8_t>((d.red * (255 - level) + s.red * level) / 255);
                    }
                    // Must follow the colour step, since r = s would otherwise leave the source's
                    // alpha in place of this product of level and old alpha.
                    if (editAlpha) r.alpha = static_cast<std::uint8_t>(level * d.alpha / 255);
                    break;
                }
                // Copies the source pixel except where it is transparent. A palette picture is not
                // raised for this operation, so its colours go to the nearest palette entry.
                case kOpDstCopy:
                    if (!transparent) r = s;
                    break;
                // Copies without the transparency test, so pixels outside the source become a
                // default RgbQuad.
                case kOpSrcCopy: r = s; break;
                case kOpAdd:
                    r = RgbQuad{Sat(d.blue + s.blue), Sat(d.green + s.green), Sat(d.red + s.red),
                                Sat(d.alpha + s.alpha)};
                    break;
                case kOpSub:
                    r = RgbQuad{Sat(d.blue - s.blue), Sat(d.green - s.green), Sat(d.red - s.red),
                                Sat(d.alpha - s.alpha)};
                    break;
                // The bitwise operations work on all four channels and ignore the transparent
                // flag; the alpha result counts only when editAlpha is set.
                case kOpAnd:
                    r = RgbQuad{static_cast<std::uint8_t>(d.blue & s.blue),
                                static_cast<std::uint8_t>(d.green & s.green),
                                static_cast<std::uint8_t>(d.red & s.red),
                                static_cast<std::uint8_t>(d.alpha & s.alpha)};
                    break;
                case kOpXor:
                    r = RgbQuad{static_cast<std::uint8_t>(d.blue ^ s.blue),
                                static_cast<std::uint8_t>(d.green ^ s.green),
                                static_cast<std::uint8_t>(d.red ^ s.red),
                                static_cast<std::uint8_t>(d.alpha ^ s.alpha)};
                    break;
                case kOpOr:
                    r = RgbQuad{static_cast<std::uint8_t>(d.blue | s.blue),
                                static_cast<std::uint8_t>(d.green | s.green),
                                static_cast<std::uint8_t>(d.red | s.red),
                                static_cast<std::uint8_t>(d.alpha | s.alpha)};
                    break;
                // The source acts as a stencil: where it is pure black the pixel is reset,
                // elsewhere it is kept.
                case kOpMask:
                    if (s.blue == 0 && s.green == 0 && s.red == 0) r = RgbQuad{};
                    break;
                // Differs from kOpScreen in using the pixel's alpha as it is, without alphaMax_,
                // and in leaving the picture's own alpha unchanged.
                case kOpSrcBlend: {
                    if (transparent) break;
                    const int a = s.alpha;
                    r.blue = static_cast<std::uint8_t>((d.blue * (255 - a) + s.blue * a) / 255);
                    r.green = static_cast<std::uint8_t>((d.green * (255 - a) + s.green * a) / 255);
                    r.red = static_cast<std::uint8_t>((d.red * (255 - a) + s.red * a) / 255);
                    break;
                }
                // The sums are formed as int, so they cannot wrap; halves are rounded down, 100
                // and 201 giving 150.
                case kOpAvg:
                    r = RgbQuad{static_cast<std::uint8_t>((d.blue + s.blue) / 2),
                                static_cast<std::uint8_t>((d.green + s.green) / 2),
                                static_cast<std::uint8_t>((d.red + s.red) / 2),
                                static_cast<std::uint8_t>((d.alpha + s.alpha) / 2)};
                    break;
                default: break;
            }
            SetPixelColor(x, y, r, editAlpha);
        }
    }
}

}  // namespace picture
