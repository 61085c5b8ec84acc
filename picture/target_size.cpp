/*
 * Brings a picture under a byte limit by trial JPEG encodings in memory, and copies the saving
 * options onto a picture. FitJpegToTargetSize searches the quality first; only when the lowest
 * quality is still too big does it search a scale, running the same quality search on each
 * resampled trial. The result travels in the picture itself, as its pixels and the quality it
 * carries. ApplySavingSettings overwrites that quality, so it has to run before the fit, not
 * after.
 */
#include "picture/target_size.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace picture {
namespace {

// Each round halves the scale interval, so twelve rounds narrow it to 1/4096 of the full size.
constexpr int kShrinkRounds = 12;

// Rounds halves up and suits only values from 0 upward: the cast cuts toward zero, so -1.2 would
// give 0.
std::int64_t Rounded(double v) { return static_cast<std::int64_t>(v + 0.5); }

}  // namespace

std::int64_t GetJpegEncodedSize(CxImage& img, int quality) {
    img.SetJpegQuality(static_cast<std::uint8_t>(std::clamp(quality, 1, 100)));
    std::string bytes;
    if (!img.Encode(bytes, kTypeJpeg)) return -1;
    return static_cast<std::int64_t>(bytes.size());
}

int FindJpegQualityForSize(CxImage& img, std::int64_t target, int lowest, int highest, bool& found) {
    found = false;
    const std::int64_t atLowest = GetJpegEncodedSize(img, lowest);
    if (atLowest < 0 || atLowest > target) return lowest;
    found = true;
    int best = lowest;
    int lo = lowest, hi = highest;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // Reached only when lowest is below 1.
        if (mid == 0) break;
        const std::int64_t size = mid == lowest ? atLowest : GetJpegEncodedSize(img, mid);
        // A failed encoding counts as too large and sends the search downward. With 10 to 95 the
        // first trial is 52; if that fits, 53 to 95 remain and 74 is next.
        if (size >= 0 && size <= target) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // The last trial may have been one that was too large, so the best quality is put back.
    img.SetJpegQuality(static_cast<std::uint8_t>(best));
    return best;
}

bool FitJpegToTargetSize(CxImage& img, std::int64_t target, int lowest, std::int32_t method) {
    if (!img.IsValid() || target <= 0) return false;
    bool found = false;
    const int quality = FindJpegQualityForSize(img, target, lowest, kHighestTargetQuality, found);
    if (found) {
        img.SetJpegQuality(static_cast<std::uint8_t>(quality));
        return true;
    }
    // Resampling into another picture leaves img as it is: every trial starts from it.
    const double W = img.GetWidth(), H = img.GetHeight();
    // hi is a scale known to be too large, lo the largest one known to fit. A 4000 x 3000 picture
    // is tried at 2000 x 1500 and, if that fits, at 3000 x 2250.
    double lo = 0, hi = 1;
    CxImage best;
    int bestQuality = lowest;
    for (int round = 0; round < kShrinkRounds; ++round) {
        const double mid = (lo + hi) / 2;
        const std::int64_t tw = std::max<std::int64_t>(kSmallestTargetSide, Rounded(W * mid));
        const std::int64_t th = std::max<std::int64_t>(kSmallestTargetSide, Rounded(H * mid));
        CxImage trial;
        if (!img.Resample2(tw, th, method, kOverflowRepeat, &trial, true)) break;
        bool fits = false;
        const int q = FindJpegQualityForSize(trial, target, lowest, kHighestTargetQuality, fits);
        if (fits) {
            best = std::move(trial);
            bestQuality = q;
            lo = mid;
        } else {
            hi = mid;
        }
        // With both sides at the minimum, a smaller scale would only repeat this trial.
        if (tw == kSmallestTargetSide && th == kSmallestTargetSide) break;
    }
    if (best.IsValid()) {
        img = std::move(best);
        img.SetJpegQuality(static_cast<std::uint8_t>(bestQuality));
        return true;
    }
    // Nothing fits: the smallest allowed size at the lowest quality.
    const double m = std::min(1.0, std::max(16.0 / std::max(1.0, W), 16.0 / std::max(1.0, H)));
    // m brings the shorter side to 16 and keeps the shape: 1600 x 400 gives 0.04, so 64 x 16.
    const std::int64_t sw = std::max<std::int64_t>(kSmallestTargetSide, Rounded(W * m));
    const std::int64_t sh = std::max<std::int64_t>(kSmallestTargetSide, Rounded(H * m));
    CxImage small;
    if (img.Resample2(sw, sh, method, kOverflowRepeat, &small, true)) img = std::move(small);
    img.SetJpegQuality(static_cast<std::uint8_t>(std::clamp(lowest, 1, 100)));
    return false;
}

void ApplySavingSettings(CxImage& img, const app::AppOptions& o) {
    img.SetJpegQuality(o.m_jpegQuality);
    img.SetCodecOption(o.m_tiffCompression, kTypeTiff);
    img.SetCodecOption(o.m_gifCompression, kTypeGif);
    img.SetCodecOption(o.m_jpegOptions, kTypeJpeg);
    img.SetCodecOption(o.m_pngInterlace, kTypePng);
    img.SetXDPI(o.m_xDpi == 0 ? 96 : o.m_xDpi);
    img.SetYDPI(o.m_yDpi == 0 ? 96 : o.m_yDpi);
}

}  // namespace picture
