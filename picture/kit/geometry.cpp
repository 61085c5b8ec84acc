// Crop, expand, thumbnail, flips, quarter turns and free rotation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "picture/kit/limits.h"
#include "picture/kit/ximage.h"

namespace picture {
namespace {

// Copies pixel (sx, sy) of src to (dx, dy) of dst, alpha included.
inline void CopyPixel(const CxImage& src, std::uint32_t sx, std::uint32_t sy, CxImage& dst, std::uint32_t dx,
                      std::uint32_t dy) {
    // Both pictures must have the same pixel size, and dst needs an alpha plane whenever src has
    // one.
    const std::size_t pb = src.PixelBytes();
    std::memcpy(dst.GetBits(dy) + dx * pb, src.GetBits(sy) + sx * pb, pb);
    if (src.HasAlpha()) dst.AlphaGetPointer(dy)[dx] = src.AlphaGetPointer(sy)[sx];
}

}  // namespace

// The rectangle is in top-down coordinates with right and bottom exclusive. It is first cut to the
// picture, so one that partly overhangs is accepted and one wholly outside fails as empty. The
// picture changes only at Transfer, after all rows are copied.
bool CxImage::Crop(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    if (!IsValid()) return false;
    left = std::max<std::int64_t>(0, left);
    top = std::max<std::int64_t>(0, top);
    right = std::min<std::int64_t>(width_, right);
    bottom = std::min<std::int64_t>(height_, bottom);
    if (right <= left || bottom <= top) {
        SetLastError("Empty crop rectangle");
        return false;
    }
    CxImage out;
    if (!MakeSibling(right - left, bottom - top, bpp_, out)) return false;
    const std::size_t pb = PixelBytes();
    const auto first =
        static_cast<std::uint32_t>(height_ - bottom);  // bottom-up row of the rectangle's last row
    // Rows are stored bottom-up. With height 10, top 2 and bottom 5, first is 5, and stored rows 5
    // to 7 are top-down rows 4 to 2.
    for (std::uint32_t r = 0; r < out.height_; ++r) {
        std::memcpy(out.GetBits(r), GetBits(first + r) + static_cast<std::size_t>(left) * pb, out.RowBytes());
        if (HasAlpha()) std::memcpy(out.AlphaGetPointer(r), AlphaGetPointer(first + r) + left, out.width_);
    }
    Transfer(out);
    return true;
}

// The four values are margins in pixels, not a rectangle, and none may be negative. The alpha of
// colour plays no part in the fill.
bool CxImage::Expand(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                     RgbQuad colour) {
    if (!IsValid() || left < 0 || top < 0 || right < 0 || bottom < 0) return false;
    const std::int64_t nw = std::int64_t{width_} + left + right, nh = std::int64_t{height_} + top + bottom;
    // When the palette lacks the exact margin colour, the picture is raised to 24 bits rather than
    // given a near match. This must happen before MakeSibling, which takes the depth from bpp_.
    if (bpp_ <= 8) {
        const std::uint8_t k = GetNearestIndex(colour);
        const RgbQuad& p = palette_[k];
        if (p.red != colour.red || p.green != colour.green || p.blue != colour.blue) {
            if (!IncreaseBpp(24)) return false;
        }
    }
    CxImage out;
    if (!MakeSibling(nw, nh, bpp_, out)) {
        SetLastError("Picture size out of range");
        return false;
    }
    if (bpp_ <= 8) {
        std::fill(out.data_.begin(), out.data_.end(), GetNearestIndex(colour));
    } else {
        for (std::size_t i = 0; i < out.data_.size(); i += 3) {
            out.data_[i] = colour.blue;
            out.data_[i + 1] = colour.green;
            out.data_[i + 2] = colour.red;
        }
    }
    const std::size_t pb = PixelBytes();
    for (std::uint32_t r = 0; r < height_; ++r) {
        // Row 0 is the lowest, so the bottom margin is what shifts the old rows: with bottom 2,
        // old row 0 lands in row 2.
        const auto dr = static_cast<std::uint32_t>(r + bottom);
        std::memcpy(out.GetBits(dr) + static_cast<std::size_t>(left) * pb, GetBits(r), RowBytes());
        if (HasAlpha()) std::memcpy(out.AlphaGetPointer(dr) + left, AlphaGetPointer(r), width_);
    }
    Transfer(out);
    return true;
}

// Fits the picture into width x height and centres it on the canvas colour. A picture that already
// fits is not enlarged, only given margins.
bool CxImage::Thumbnail(std::int64_t width, std::int64_t height, RgbQuad canvas) {
    if (!IsValid() || width <= 0 || height <= 0) return false;
    std::size_t bytes = 0;
    // Checked at three bytes a pixel, since Expand may raise the picture to 24 bits, and before
    // resampling, so an impossible size fails with the picture unchanged.
    if (!CheckedPictureBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 3, bytes))
        return false;
    if (width_ > width || height_ > height) {
        // The smaller ratio keeps the proportions: 400 x 200 into 100 x 100 gives 0.25 and so 100
        // x 50. The lower bound of 1 matters for thin pictures: 1000 x 1 would otherwise round to
        // a height of 0.
        const double f = std::min(static_cast<double>(width) / width_, static_cast<double>(height) / height_);
        const std::int64_t nw =
            std::max<std::int64_t>(1, std::min<std::int64_t>(width, std::llround(width_ * f)));
        const std::int64_t nh =
            std::max<std::int64_t>(1, std::min<std::int64_t>(height, std::llround(height_ * f)));
        if (!Resample2(nw, nh, kInterpBicubic2, kOverflowRepeat)) return false;
    }
    // width_ and height_ are the resampled sizes by now. An odd remainder goes to the right and
    // bottom: a dy of 5 gives 2 above and 3 below.
    const std::int64_t dx = width - width_, dy = height - height_;
    return Expand(dx / 2, dy / 2, dx - dx / 2, dy - dy / 2, canvas);
}

bool CxImage::Flip() {
    if (!IsValid()) return false;
    std::vector<std::uint8_t> tmp(RowBytes());
    // Rows are swapped from both ends towards the middle through one spare row, so the middle row
    // of an odd height stays put. The unsigned height_ - 1 relies on the height being at least 1.
    for (std::uint32_t a = 0, b = height_ - 1; a < b; ++a, --b) {
        std::memcpy(tmp.data(), GetBits(a), RowBytes());
        std::memcpy(GetBits(a), GetBits(b), RowBytes());
        std::memcpy(GetBits(b), tmp.data(), RowBytes());
        if (HasAlpha()) std::swap_ranges(AlphaGetPointer(a), AlphaGetPointer(a) + width_, AlphaGetPointer(b));
    }
    return true;
}

bool CxImage::Mirror() {
    if (!IsValid()) return false;
    const std::size_t pb = PixelBytes();
    for (std::uint32_t r = 0; r < height_; ++r) {
        std::uint8_t* row = GetBits(r);
        for (std::uint32_t a = 0, b = width_ - 1; a < b; ++a, --b) {
            // Whole pixels change places while the bytes inside each keep their order, otherwise
            // blue and red would be exchanged.
            for (std::size_t c = 0; c < pb; ++c) std::swap(row[a * pb + c], row[b * pb + c]);
        }
        if (HasAlpha()) std::reverse(AlphaGetPointer(r), AlphaGetPointer(r) + width_);
    }
    return true;
}

bool CxImage::Rotate180() {
    if (!IsValid()) return false;
    // A half turn equals a vertical and a horizontal mirroring, both done in place without a
    // second picture.
    return Flip() && Mirror();
}

// Top-down coordinates: turning right, new (x', y') takes old (y', H-1-x').
bool CxImage::RotateRight() {
    if (!IsValid()) return false;
    CxImage out;
    if (!MakeSibling(height_, width_, bpp_, out)) return false;
    for (std::uint32_t ty = 0; ty < out.height_; ++ty) {     // top-down row of the result
        for (std::uint32_t tx = 0; tx < out.width_; ++tx) {  // column of the result
            // For a picture 3 wide and 2 high, the new top-left pixel takes old (0, 1), the
            // bottom-left one. The copy turns both top-down rows into stored bottom-up rows.
            const std::uint32_t sx = ty, syTop = height_ - 1 - tx;
            CopyPixel(*this, sx, height_ - 1 - syTop, out, tx, out.height_ - 1 - ty);
        }
    }
    Transfer(out);
    return true;
}

// Turning left, new (x', y') takes old (W-1-y', x').
bool CxImage::RotateLeft() {
    if (!IsValid()) return false;
    CxImage out;
    if (!MakeSibling(height_, width_, bpp_, out)) return false;
    for (std::uint32_t ty = 0; ty < out.height_; ++ty) {
        for (std::uint32_t tx = 0; tx < out.width_; ++tx) {
            // For a picture 3 wide and 2 high, the new top-left pixel takes old (2, 0), the
            // top-right one.
            const std::uint32_t sx = width_ - 1 - ty, syTop = tx;
            CopyPixel(*this, sx, height_ - 1 - syTop, out, tx, out.height_ - 1 - ty);
        }
    }
    Transfer(out);
    return true;
}

bool CxImage::Rotate2(float angle, std::int32_t method, std::int32_t overflow, const RgbQuad* fill,
                      bool optimizeRightAngles, bool keepSize) {
    if (!IsValid() || !std::isfinite(angle)) return false;
    // Brings the angle into one positive turn, so -90 becomes 270 and later counts as three
    // quarter turns to the left, done as one to the right.
    double a = std::fmod(static_cast<double>(angle), 360.0);
    if (a < 0) a += 360;
    if (optimizeRightAngles) {
        const double q = a / 90.0;
        const double nearest = std::round(q);
        if (std::fabs(q - nearest) < 1e-6) {
            // An angle just under 360 rounds to 4 quarters, which the remainder brings back to 0.
            const int turns = static_cast<int>(nearest) % 4;
            if (turns == 0) return true;
            if (turns == 2) return Rotate180();
            // A quarter turn swaps the sides, so with keepSize a picture that is not square goes
            // on to the general path, which keeps the frame and cuts what falls outside.
            if (!keepSize || width_ == height_) return turns == 1 ? RotateLeft() : RotateRight();
        }
    }
    // Positive angles turn counter-clockwise as the picture is seen.
    const double rad = a * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    std::int64_t nw = width_, nh = height_;
    if (!keepSize) {
        // The box that encloses the turned picture: 100 x 100 at 45 degrees needs 141.42, so 142.
        // The small subtraction stops rounding noise in the cosine from adding a column, as with
        // 50.00000000000001 becoming 51.
        nw = static_cast<std::int64_t>(std::ceil(std::fabs(width_ * c) + std::fabs(height_ * s) - 1e-6));
        nh = static_cast<std::int64_t>(std::ceil(std::fabs(width_ * s) + std::fabs(height_ * c) - 1e-6));
        nw = std::max<std::int64_t>(1, nw);
        nh = std::max<std::int64_t>(1, nh);
    }
    CxImage out;
    // The result has 24 bits even for a palette picture, because interpolated colours need not be
    // in the palette. The key and palette are therefore dropped below.
    if (!MakeSibling(nw, nh, 24, out)) {
        SetLastError("Picture size out of range");
        return false;
    }
    out.SetTransIndex(-1);
    out.palette_.clear();
    // Alpha is needed when the source has transparency of either kind, when the fill is not
    // opaque, or when uncovered areas are to be transparent.
    const bool alpha = HasAlpha() || transIndex_ >= 0 || (fill && fill->alpha != 255) ||
                       (!fill && overflow == kOverflowTransparent);
    if (alpha) out.AlphaCreate();
    // Pixel centres lie on whole numbers, so the middle of n pixels is (n - 1) / 2: 1.5 for four.
    const double cx = (width_ - 1) / 2.0, cy = (height_ - 1) / 2.0;
    const double ox = (nw - 1) / 2.0, oy = (nh - 1) / 2.0;
    for (std::int64_t y = 0; y < nh; ++y) {
        // y counts from the bottom: up is positive, as in the usual plane.
        const double dy = static_cast<double>(y) - oy;
        std::uint8_t* row = out.GetBits(static_cast<std::uint32_t>(y));
        for (std::int64_t x = 0; x < nw; ++x) {
            const double dx = static_cast<double>(x) - ox;
            // Works backwards from each result pixel to its source point, so the result has no
            // holes. At 90 degrees the pixel right of the centre (dx 1, dy 0) reads the one below
            // it (cy - 1), which is a left turn.
            const double sx = cx + dx * c + dy * s;
            const double sy = cy - dx * s + dy * c;
            const RgbQuad p = GetPixelColorInterpolated(sx, sy, method, overflow, fill);
            row[3 * x] = p.blue;
            row[3 * x + 1] = p.green;
            row[3 * x + 2] = p.red;
            if (alpha) out.AlphaGetPointer(static_cast<std::uint32_t>(y))[x] = p.alpha;
        }
    }
    Transfer(out);
    return true;
}

}  // namespace picture
