// Interpolation kernels, the point sampler and separable resampling.
//
// Every output pixel's taps are normalised to sum to exactly 1 (in 14-bit
// fixed point): the raw taps of several kernels (Sinc, Blackman, Bessel,
// Hanning among them) do not sum to 1 and would band and brighten a picture.
// Taps are computed once per output column and once per output row and
// applied in two passes, the cheaper order first.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "picture/kit/limits.h"
#include "picture/kit/ximage.h"

namespace picture {
namespace {

constexpr double kPi = std::numbers::pi;
// A full-weight tap on a byte of 255 makes 255 * 16384 = 4177920, about 1/514 of the 32-bit range,
// which leaves the accumulators ample room for kernels whose negative taps make the positive ones
// add up to more than 1.
constexpr int kFixedBits = 14;
constexpr std::int32_t kFixedOne = 1 << kFixedBits;

// Near zero the quotient would become 0 / 0, so its limit 1 is returned.
double Sinc(double x) {
    if (std::fabs(x) < 1e-9) return 1.0;
    return std::sin(kPi * x) / (kPi * x);
}

// Cubic convolution in two pieces. It is 1 at 0 and 0 at 1 and 2 for any a, so sampling exactly on
// a pixel returns that pixel. The parameter sets the depth of the negative lobe: at x = 1.5 the
// value is 0.125 * a, which is -0.125 for a = -1 and -0.0625 for a = -0.5.
double Keys(double x, double a) {
    x = std::fabs(x);
    if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

// With b = c = 1/3 the value is 8/9 at 0 and 1/18 at 1. These sum to 1 over a pixel and its two
// neighbours, but a sample exactly on a pixel is still slightly blurred.
double MitchellNetravali(double x, double b, double c) {
    x = std::fabs(x);
    if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x +
                (8 * b + 24 * c)) /
               6;
    return 0;
}

// Support radius of each method's kernel, in source pixels.
double Support(std::int32_t m) {
    // Kernel cuts off at this radius, and MakeTaps and the point sampler take their loop limits
    // from it. A radius smaller than the formula's extent truncates the kernel; a larger one only
    // adds zero taps or, for the windowed kernels that divide by it, changes their shape.
    switch (m) {
        case kInterpNearest: return 0.5;
        case kInterpBilinear: return 1;
        case kInterpBspline: return 2;
        case kInterpBicubic: return 2;
        case kInterpBicubic2: return 2;
        case kInterpLanczos: return 3;
        case kInterpBox: return 0.5;
        case kInterpHermite: return 1;
        case kInterpHamming: return 1;
        case kInterpSinc: return 4;
        case kInterpBlackman: return 3;
        // The third zero of J1(pi * x), 10.1735 / pi, so the Bessel kernel ends where it crosses
        // zero and has no step there.
        case kInterpBessel: return 3.2383;
        case kInterpGaussian: return 1.5;
        case kInterpQuadratic: return 1.5;
        case kInterpMitchell: return 2;
        case kInterpCatrom: return 2;
        case kInterpHanning: return 2;
        case kInterpPower: return 1;
        default: return 2;
    }
}

// Symmetric in x and not normalised: callers have to divide by the sum of the values they used.
double Kernel(std::int32_t m, double x) {
    const double ax = std::fabs(x);
    const double r = Support(m);
    if (ax > r) return 0;
    switch (m) {
        case kInterpNearest:
        // The limit is inclusive, so with the box a centre exactly halfway between two pixels
        // takes both, and normalising makes it their average.
        case kInterpBox: return ax <= 0.5 ? 1 : 0;
        case kInterpBilinear: return 1 - ax;
        case kInterpBspline:
            // The value is 4/6 at 0 and 1/6 at 1, so this method smooths even when the size does
            // not change.
            if (ax < 1) return (4 - 6 * ax * ax + 3 * ax * ax * ax) / 6;
            return (2 - ax) * (2 - ax) * (2 - ax) / 6;
        case kInterpBicubic: return Keys(ax, -1.0);
        case kInterpBicubic2: return Keys(ax, -0.75);
        case kInterpLanczos: return Sinc(ax) * Sinc(ax / 3);
        case kInterpHermite: return (2 * ax - 3) * ax * ax + 1;
        case kInterpHamming: return Sinc(ax) * (0.54 + 0.46 * std::cos(kPi * ax));
        case kInterpSinc: return Sinc(ax);
        case kInterpBlackman:
            // The window falls to 0.42 - 0.5 + 0.08 = 0 at the support radius, so the sinc fades
            // out instead of being cut.
            return Sinc(ax) * (0.42 + 0.5 * std::cos(kPi * ax / r) + 0.08 * std::cos(2 * kPi * ax / r));
        case kInterpBessel:
            // J1(z) approaches z / 2 for small z, so the quotient below tends to (pi * x / 2) / (2
            // * x) = pi / 4.
            if (ax < 1e-9) return kPi / 4;
            return std::cyl_bessel_j(1.0, kPi * ax) / (2 * ax);
        case kInterpGaussian: return std::exp(-2 * ax * ax);
        case kInterpQuadratic:
            // Both pieces give 0.5 at ax = 0.5, so the curve has no jump there.
            if (ax < 0.5) return 0.75 - ax * ax;
            return 0.5 * (ax - 1.5) * (ax - 1.5);
        case kInterpMitchell: return MitchellNetravali(ax, 1.0 / 3, 1.0 / 3);
        case kInterpCatrom: return Keys(ax, -0.5);
        case kInterpHanning: return Sinc(ax) * (0.5 + 0.5 * std::cos(kPi * ax / r));
        case kInterpPower: return (1 - ax * ax) * (1 - ax * ax);
        default: return Keys(ax, -0.75);
    }
}

// Ids out of range are replaced, not refused, so a call with an unknown method still gives a
// picture.
std::int32_t ValidMethod(std::int32_t m) { return (m >= 1 && m <= 18) ? m : kInterpBicubic2; }
std::int32_t ValidOverflow(std::int32_t o) { return (o >= 1 && o <= 6) ? o : kOverflowRepeat; }

// Source index for an index outside 0..n-1, or -1 for the fill colour.
std::int64_t MapIndex(std::int64_t i, std::int64_t n, std::int32_t overflow) {
    if (i >= 0 && i < n) return i;
    switch (overflow) {
        // The remainder of a negative number is negative in C++, hence the second step: for n = 4,
        // index -1 gives -1, then 3.
        case kOverflowWrap: return ((i % n) + n) % n;
        case kOverflowRepeat: return i < 0 ? 0 : n - 1;
        case kOverflowMirror: {
            // The pattern repeats every 2 * n and shows the edge pixel twice. For n = 4, index 4
            // gives 3, index 5 gives 2, and index -1 becomes 7 and then 0.
            const std::int64_t p = 2 * n;
            std::int64_t m = ((i % p) + p) % p;
            return m < n ? m : p - 1 - m;
        }
        default: return -1;
    }
}

// The taps of all outputs lie end to end in index and weight; output o owns count[o] entries from
// start[o]. The two lists must grow together, and the weights of one output add up to kFixedOne.
struct Taps {
    std::vector<std::int32_t> start;  // per output: first entry
    std::vector<std::int32_t> count;
    std::vector<std::int64_t> index;  // -1: fill colour
    std::vector<std::int32_t> weight;
};

// Taps of one axis, from n source pixels to m output pixels.
Taps MakeTaps(std::int64_t n, std::int64_t m, std::int32_t method, std::int32_t overflow, bool averaging) {
    Taps t;
    t.start.resize(static_cast<std::size_t>(m));
    t.count.resize(static_cast<std::size_t>(m));
    const double scale = static_cast<double>(m) / static_cast<double>(n);
    // Shrinking 100 pixels to 25 gives scale 0.25 and stretch 4, so a bilinear kernel reaches 4
    // source pixels to each side and no source pixel is skipped. Without averaging, or when
    // enlarging, the kernel keeps its own width.
    const double stretch = (averaging && scale < 1) ? 1 / scale : 1;  // kernel widening when shrinking
    const double support = Support(method) * stretch;
    std::vector<double> f;
    for (std::int64_t o = 0; o < m; ++o) {
        // Aligns pixel centres rather than edges. From 4 pixels to 2 the scale is 0.5 and the
        // centres are 0.5 and 2.5, each midway between two source pixels.
        const double centre = (static_cast<double>(o) + 0.5) / scale - 0.5;
        t.start[static_cast<std::size_t>(o)] = static_cast<std::int32_t>(t.index.size());
        // Nearest takes one full-weight tap and clamps it to the picture, so neither averaging nor
        // the overflow mode affects it.
        if (method == kInterpNearest) {
            std::int64_t s = static_cast<std::int64_t>(std::floor(centre + 0.5));
            s = std::clamp<std::int64_t>(s, 0, n - 1);
            t.index.push_back(s);
            t.weight.push_back(kFixedOne);
            t.count[static_cast<std::size_t>(o)] = 1;
            continue;
        }
        // Rounding outward may take in pixels beyond the support; Kernel gives them 0 and they are
        // dropped below.
        const std::int64_t lo = static_cast<std::int64_t>(std::floor(centre - support));
        const std::int64_t hi = static_cast<std::int64_t>(std::ceil(centre + support));
        f.clear();
        double sum = 0;
        for (std::int64_t s = lo; s <= hi; ++s) {
            const double w = Kernel(method, (static_cast<double>(s) - centre) / stretch);
            f.push_back(w);
            sum += w;
        }
        const std::size_t first = t.index.size();
        // Dividing by a sum this close to zero would blow the weights up.
        if (std::fabs(sum) < 1e-6) {  // degenerate: the nearest pixel
            std::int64_t s =
                std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(centre + 0.5)), 0, n - 1);
            t.index.push_back(s);
            t.weight.push_back(kFixedOne);
        } else {
            std::int32_t total = 0;
            for (std::int64_t s = lo; s <= hi; ++s) {
                const double w = f[static_cast<std::size_t>(s - lo)] / sum;
                const auto q = static_cast<std::int32_t>(std::lround(w * kFixedOne));
                // Zero taps would only cost time in the passes. What they lose in rounding is not
                // in total, so it returns with the rest below.
                if (q == 0) continue;
                t.index.push_back(MapIndex(s, n, overflow));
                t.weight.push_back(q);
                total += q;
            }
            // With a very wide kernel each share can round to 0, for example when no tap reaches
            // 1/32768 of the sum.
            if (t.index.size() == first) {
                t.index.push_back(
                    std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(centre + 0.5)), 0, n - 1));
                t.weight.push_back(kFixedOne);
            } else {
                // The rounding rest goes to the largest tap: the sum is exactly 1.
                std::size_t big = first;
                // Three equal taps give 5461 each, 16383 together; the missing 1 goes to the
                // first, because the strict comparison keeps the earliest of equals.
                for (std::size_t k = first; k < t.weight.size(); ++k)
                    if (t.weight[k] > t.weight[big]) big = k;
                t.weight[big] += kFixedOne - total;
            }
        }
        t.count[static_cast<std::size_t>(o)] = static_cast<std::int32_t>(t.index.size() - first);
    }
    return t;
}

// Adds half a unit before the shift to round to nearest: 100.5 * 16384 = 1646592 becomes 101.
// Kernels with negative lobes can overshoot at hard edges, so values below 0 and above 255 are cut
// to the range instead of wrapping round in the byte.
inline std::uint8_t Clamp8(std::int64_t acc) {
    const std::int64_t v = (acc + (kFixedOne >> 1)) >> kFixedBits;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Horizontal pass: rows of channels-interleaved pixels, width w -> taps.
void PassHorizontal(const std::uint8_t* src, std::size_t w, std::size_t rows, int channels, const Taps& t,
                    const std::uint8_t* fill, std::uint8_t* dst) {
    const std::size_t outW = t.start.size();
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* s = src + r * w * channels;
        std::uint8_t* d = dst + r * outW * channels;
        for (std::size_t o = 0; o < outW; ++o) {
            // Room for four interleaved channels, which is the upper limit for the channels
            // argument.
            std::int32_t acc[4] = {0, 0, 0, 0};
            const std::size_t k0 = static_cast<std::size_t>(t.start[o]);
            const std::size_t k1 = k0 + static_cast<std::size_t>(t.count[o]);
            for (std::size_t k = k0; k < k1; ++k) {
                const std::int32_t wgt = t.weight[k];
                // A tap of -1 reads the fill colour, so fill must hold one byte per channel.
                const std::uint8_t* p =
                    t.index[k] >= 0 ? s + static_cast<std::size_t>(t.index[k]) * channels : fill;
                for (int c = 0; c < channels; ++c) acc[c] += wgt * p[c];
            }
            for (int c = 0; c < channels; ++c) d[o * channels + c] = Clamp8(acc[c]);
        }
    }
}

// Vertical pass: rows of rowBytes bytes -> taps over rows.
void PassVertical(const std::uint8_t* src, std::size_t rowBytes, int channels, const Taps& t,
                  const std::uint8_t* fill, std::uint8_t* dst) {
    const std::size_t outH = t.start.size();
    // Sums whole rows, one tap at a time, so the source is read along its rows instead of jumping
    // down a column for each output byte.
    std::vector<std::int32_t> acc(rowBytes);
    for (std::size_t o = 0; o < outH; ++o) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::size_t k0 = static_cast<std::size_t>(t.start[o]);
        const std::size_t k1 = k0 + static_cast<std::size_t>(t.count[o]);
        for (std::size_t k = k0; k < k1; ++k) {
            const std::int32_t wgt = t.weight[k];
            if (t.index[k] >= 0) {
                const std::uint8_t* s = src + static_cast<std::size_t>(t.index[k]) * rowBytes;
                for (std::size_t i = 0; i < rowBytes; ++i) acc[i] += wgt * s[i];
            } else {
                // A row starts at channel 0 and holds whole pixels, so the remainder is the
                // channel number.
                for (std::size_t i = 0; i < rowBytes; ++i) acc[i] += wgt * fill[i % channels];
            }
        }
        std::uint8_t* d = dst + o * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) d[i] = Clamp8(acc[i]);
    }
}

// One plane of channels-interleaved pixels from w x h to nw x nh.
bool ResamplePlane(const std::uint8_t* src, std::size_t w, std::size_t h, int channels, std::size_t nw,
                   std::size_t nh, const Taps& tx, const Taps& ty, const std::uint8_t* fill,
                   std::uint8_t* dst) {
    // The average number of taps per output pixel, used to estimate the multiplications of each
    // order. For 1000 x 1000 to 100 x 1000 with 20 taps across and 2 down, horizontal first costs
    // 2.0 + 0.2 = 2.2 million and vertical first 2.0 + 2.0 = 4 million.
    double tapsX = static_cast<double>(tx.index.size()) / static_cast<double>(nw);
    double tapsY = static_cast<double>(ty.index.size()) / static_cast<double>(nh);
    const double horizontalFirst = static_cast<double>(h) * nw * tapsX + static_cast<double>(nw) * nh * tapsY;
    const double verticalFirst = static_cast<double>(w) * nh * tapsY + static_cast<double>(nw) * nh * tapsX;
    // The picture between the passes holds rounded and clamped bytes, so the two orders can differ
    // slightly in their results.
    std::vector<std::uint8_t> mid;
    if (horizontalFirst <= verticalFirst) {
        mid.resize(h * nw * channels);
        PassHorizontal(src, w, h, channels, tx, fill, mid.data());
        PassVertical(mid.data(), nw * channels, channels, ty, fill, dst);
    } else {
        mid.resize(nh * w * channels);
        PassVertical(src, w * channels, channels, ty, fill, mid.data());
        PassHorizontal(mid.data(), w, nh, channels, tx, fill, dst);
    }
    return true;
}

bool ResampleSizeOk(std::int64_t w, std::int64_t h) {
    std::size_t bytes = 0;
    // The signs are tested first, because a negative size would become a huge unsigned number in
    // the casts.
    return w > 0 && h > 0 &&
           CheckedPictureBytes(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 3, bytes);
}

}  // namespace

RgbQuad CxImage::GetPixelColorInterpolated(double x, double y, std::int32_t method, std::int32_t overflow,
                                           const RgbQuad* fill) const {
    if (!IsValid()) return RgbQuad{};
    method = ValidMethod(method);
    overflow = ValidOverflow(overflow);
    const std::int64_t w = width_, h = height_;
    // Without a fill the outside is opaque black, or fully transparent in the transparent mode.
    RgbQuad outside = fill ? *fill : RgbQuad{0, 0, 0, 255};
    if (overflow == kOverflowTransparent && !fill) outside.alpha = 0;
    // Infinity and NaN have to leave before the conversions to integer, which are undefined for
    // them.
    if (!(std::isfinite(x) && std::isfinite(y))) return outside;
    // With a fill given, the overflow mode only matters for taps that reach over the edge. Pixel
    // areas extend half a pixel round their centres, so for a width of 10 the x values from -0.5
    // to 9.5 are sampled and the others return the fill.
    if (fill &&
        (x < -0.5 || y < -0.5 || x > static_cast<double>(w) - 0.5 || y > static_cast<double>(h) - 0.5))
        return *fill;
    auto sample = [&](std::int64_t ix, std::int64_t iy) {
        const std::int64_t mx = MapIndex(ix, w, overflow), my = MapIndex(iy, h, overflow);
        if (mx < 0 || my < 0) return outside;
        RgbQuad c = GetPixelColor(mx, my, true);
        if (alpha_.empty() && transIndex_ < 0) c.alpha = 255;
        return c;
    };
    if (method == kInterpNearest) {
        // Far outside coordinates are clamped first so they cannot overflow.
        const double cx = std::clamp(x, -4.0 * w - 4, 5.0 * w + 4),
                     cy = std::clamp(y, -4.0 * h - 4, 5.0 * h + 4);
        return sample(static_cast<std::int64_t>(std::floor(cx + 0.5)),
                      static_cast<std::int64_t>(std::floor(cy + 0.5)));
    }
    x = std::clamp(x, -4.0 * w - 8, 5.0 * w + 8);
    y = std::clamp(y, -4.0 * h - 8, 5.0 * h + 8);
    const double r = Support(method);
    const std::int64_t x0 = static_cast<std::int64_t>(std::floor(x - r)),
                       x1 = static_cast<std::int64_t>(std::ceil(x + r));
    const std::int64_t y0 = static_cast<std::int64_t>(std::floor(y - r)),
                       y1 = static_cast<std::int64_t>(std::ceil(y + r));
    double acc[4] = {0, 0, 0, 0}, sum = 0;
    for (std::int64_t iy = y0; iy <= y1; ++iy) {
        // The two-dimensional weight is the product of a row and a column weight, so a zero here
        // saves the whole row of pixel reads. The kernel is not widened here as it is in MakeTaps.
        const double wy = Kernel(method, static_cast<double>(iy) - y);
        if (wy == 0) continue;
        for (std::int64_t ix = x0; ix <= x1; ++ix) {
            const double wgt = wy * Kernel(method, static_cast<double>(ix) - x);
            if (wgt == 0) continue;
            const RgbQuad c = sample(ix, iy);
            acc[0] += wgt * c.blue;
            acc[1] += wgt * c.green;
            acc[2] += wgt * c.red;
            acc[3] += wgt * c.alpha;
            sum += wgt;
        }
    }
    // Weights that cancel out cannot be normalised, so the nearest pixel is used.
    if (std::fabs(sum) < 1e-9)
        return sample(static_cast<std::int64_t>(std::floor(x + 0.5)),
                      static_cast<std::int64_t>(std::floor(y + 0.5)));
    // Dividing by the sum of the weights makes up for kernels that do not add up to 1; the clamp
    // catches overshoot from negative lobes.
    auto to8 = [&](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v / sum), 0L, 255L));
    };
    return RgbQuad{to8(acc[0]), to8(acc[1]), to8(acc[2]), to8(acc[3])};
}

bool CxImage::Resample2(std::int64_t newWidth, std::int64_t newHeight, std::int32_t method,
                        std::int32_t overflow, CxImage* out, bool disableAveraging) {
    if (!IsValid() || !ResampleSizeOk(newWidth, newHeight)) {
        SetLastError("Resample size out of range");
        return false;
    }
    method = ValidMethod(method);
    overflow = ValidOverflow(overflow);
    const CxImage* src = this;
    CxImage rgb;
    // Palette indices cannot be blended, so the colours are expanded in a copy, which leaves this
    // picture as it is if a later step fails.
    if (bpp_ <= 8) {
        rgb = *this;
        if (!rgb.IncreaseBpp(24)) return false;
        src = &rgb;
    }
    // Built apart and handed over only at the end, so out may be null, meaning in place, and the
    // source stays readable during the passes.
    CxImage result;
    if (!src->MakeSibling(newWidth, newHeight, 24, result)) return false;
    const Taps tx = MakeTaps(width_, newWidth, method, overflow, !disableAveraging);
    const Taps ty = MakeTaps(height_, newHeight, method, overflow, !disableAveraging);
    const std::uint8_t fill[3] = {0, 0, 0};
    try {
        ResamplePlane(src->data_.data(), width_, height_, 3, static_cast<std::size_t>(newWidth),
                      static_cast<std::size_t>(newHeight), tx, ty, fill, result.data_.data());
        // Alpha goes through the same taps as a plane of one channel, so it stays aligned with the
        // colours. Outside pixels count as opaque except in the transparent mode.
        if (src->HasAlpha()) {
            const std::uint8_t fillAlpha[1] = {
                static_cast<std::uint8_t>(overflow == kOverflowTransparent ? 0 : 255)};
            ResamplePlane(src->alpha_.data(), width_, height_, 1, static_cast<std::size_t>(newWidth),
                          static_cast<std::size_t>(newHeight), tx, ty, fillAlpha, result.alpha_.data());
        }
    } catch (const std::bad_alloc&) {
        SetLastError("Out of memory");
        return false;
    }
    (out ? *out : *this).Transfer(result);
    return true;
}

bool CxImage::ResampleFast(std::int64_t newWidth, std::int64_t newHeight, CxImage* out) {
    if (!IsValid() || !ResampleSizeOk(newWidth, newHeight)) {
        SetLastError("Resample size out of range");
        return false;
    }
    CxImage result;
    // The bit depth is kept and whole pixels are copied without blending, so palette indices
    // remain valid.
    if (!MakeSibling(newWidth, newHeight, bpp_, result)) return false;
    const std::size_t pb = PixelBytes();
    std::vector<std::size_t> col(static_cast<std::size_t>(newWidth));
    // Integer form of taking the source pixel under each output centre. From 10 pixels to 4 the
    // columns are 10/8, 30/8, 50/8 and 70/8, rounded down to 1, 3, 6 and 8. As 2 * x + 1 is below
    // 2 * newWidth, the result stays below the source width.
    for (std::int64_t x = 0; x < newWidth; ++x)
        col[static_cast<std::size_t>(x)] = static_cast<std::size_t>((2 * x + 1) * width_ / (2 * newWidth));
    for (std::int64_t y = 0; y < newHeight; ++y) {
        const auto sy = static_cast<std::uint32_t>((2 * y + 1) * height_ / (2 * newHeight));
        const std::uint8_t* s = GetBits(sy);
        std::uint8_t* d = result.GetBits(static_cast<std::uint32_t>(y));
        for (std::int64_t x = 0; x < newWidth; ++x)
            std::memcpy(d + static_cast<std::size_t>(x) * pb, s + col[static_cast<std::size_t>(x)] * pb, pb);
        // Uses the same row and column choice as the colours, so each pixel keeps its own alpha.
        if (HasAlpha()) {
            const std::uint8_t* a = AlphaGetPointer(sy);
            std::uint8_t* da = result.AlphaGetPointer(static_cast<std::uint32_t>(y));
            for (std::int64_t x = 0; x < newWidth; ++x) da[x] = a[col[static_cast<std::size_t>(x)]];
        }
    }
    (out ? *out : *this).Transfer(result);
    return true;
}

}  // namespace picture
