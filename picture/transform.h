// The transform step: rotation, grey scale, normalisation, colour depth, text
// watermark and logo watermark from the options record, in that order, on
// one picture. Resizing, cropping and the canvas are the callers' own steps.
#pragma once

#include <cstdint>
#include <utility>

#include "app/app_options.h"
#include "picture/kit/ximage.h"

namespace picture {

// Changes the picture in place. xScale and yScale are 1 for full-size
// pictures; the preview passes its shrink factors so that the watermarks
// keep their proportion. Reads the options, never writes them. The answer
// is false when a step failed (the picture then holds the steps done).
bool ApplyPictureTransforms(CxImage& img, double xScale, double yScale, const app::AppOptions& options);
inline bool ApplyPictureTransforms(CxImage& img, double xScale, double yScale) {
    return ApplyPictureTransforms(img, xScale, yScale, app::AppOptions::Instance());
}

// Width and height in pixels of the record's text in its font, unscaled:
// the width of the line with the most characters, and (lines + 2) line
// heights. Lines end at CR; an LF right after a CR belongs to no line.
std::pair<std::int32_t, std::int32_t> MeasureWatermarkText(const app::WatermarkSettings& text);

// True when red, green and blue are equal.
bool IsGreyColour(app::ColorRef colour);

// The kit's font for a logical-font record (heights are pixels either sign).
KitFont KitFontOf(const app::LogFont& font);

// 0x00BBGGRR to the kit's colour, opaque.
RgbQuad QuadOf(app::ColorRef colour);

}  // namespace picture
