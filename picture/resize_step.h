// The resize step shared by the picture batch, the preview and the command
// line: the target size in whole pixels, resampling (with the not-smaller
// rule), the smart-crop cut or the canvas, and the encoder settings.
#pragma once

#include <cstdint>

#include "app/app_options.h"
#include "picture/kit/ximage.h"

namespace picture {

// The resize page's switches.
struct ResizePageOptions {
    bool keepAspect = false;
    bool smartCrop = false;
    bool switchSides = false;
    bool notSmaller = false;
    bool heightPriority = false;
};

// A target in whole pixels and the box (pixels) a smart crop cuts to.
struct ResizeTarget {
    std::int64_t width = 0;
    std::int64_t height = 0;
    float boxWidth = 0;
    float boxHeight = 0;
};

// Sides and area within the kit's caps (a side of 0 or less is no picture).
bool WithinPictureCaps(std::int64_t width, std::int64_t height);

// Smart crop's size: the picture's shape scaled to cover the box.
void CoverBox(float pictureWidth, float pictureHeight, float boxWidth, float boxHeight, float& width,
              float& height);

// Truncates W x H to whole pixels; false when the kit could never make them.
bool MakeResizeTarget(float width, float height, float boxWidth, float boxHeight, ResizeTarget& target);

// The batch's target for a pw x ph picture from the options' sizes and
// units and the page's switches. False when the target is beyond the caps.
bool ComputeResizeTarget(std::uint32_t pw, std::uint32_t ph, const app::AppOptions& options,
                         const ResizePageOptions& page, ResizeTarget& target);

enum class ResizeFailure { None, Resample, Canvas };

// Resamples to the target (kept with notSmaller when a target side is not
// below the picture's; a side of 0 or less keeps the size), then cuts the
// smart-crop box around the centre or, without smart crop, places the
// picture on the options' canvas when it is on.
ResizeFailure ResampleAndPlace(CxImage& img, const ResizeTarget& target, const app::AppOptions& options,
                               bool smartCrop, bool notSmaller);

// The batch's resize step: the page's smart-crop and not-smaller states into
// the options, the transform step, the target (skipped in target-size mode)
// and the encoder settings. False when the picture could not be resized.
bool ApplyResizeSettings(CxImage& img, const ResizePageOptions& page, app::AppOptions& options);

}  // namespace picture
