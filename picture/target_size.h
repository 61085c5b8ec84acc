// Fitting a picture into a number of bytes as a JPEG file (quality first,
// then size), and the encoder settings that every save applies.
#pragma once

#include <cstdint>

#include "app/app_options.h"
#include "picture/kit/ximage.h"

namespace picture {

inline constexpr int kHighestTargetQuality = 95;
inline constexpr std::int64_t kSmallestTargetSide = 16;

// Sets the quality, encodes as JPEG in memory and answers the size, or -1
// when encoding fails. The picture keeps that quality.
std::int64_t GetJpegEncodedSize(CxImage& img, int quality);

// The highest quality in [lowest, highest] whose size fits target bytes (the
// sizes taken to grow with the quality); found is false, and the answer
// lowest, when even lowest does not fit.
int FindJpegQualityForSize(CxImage& img, std::int64_t target, int lowest, int highest, bool& found);

// Lowers the quality, then shrinks the picture (each side at least 16), until
// it fits target bytes. True when it now fits at the quality it carries;
// false when it was only made as small as allowed (or nothing could be done).
bool FitJpegToTargetSize(CxImage& img, std::int64_t target, int lowest, std::int32_t method);

// The saving settings from the options: JPEG quality, the codec options of
// TIFF, GIF, JPEG and PNG, and the resolution (0 gives 96).
void ApplySavingSettings(CxImage& img, const app::AppOptions& options);

}  // namespace picture
