/*
 * Works out the size a picture should get and brings it there. ApplyResizeSettings runs the whole
 * step: transforms first, then ComputeResizeTarget on the size they leave, then ResampleAndPlace,
 * and the saving settings last. ResampleAndPlace finishes with either the smart-crop cut or
 * PlaceOnCanvas, never both. The picture is changed in place, so a failure part way can leave it
 * already altered.
 */
#include "picture/resize_step.h"

#include <algorithm>
#include <cmath>

#include "picture/kit/limits.h"
#include "picture/target_size.h"
#include "picture/transform.h"

namespace picture {
namespace {

// Shrinks to fit the canvas, then pads it to the canvas with the colour.
bool PlaceOnCanvas(CxImage& img, const app::AppOptions& o, std::int32_t method) {
    const std::int64_t cw = o.m_canvasWidth, ch = o.m_canvasHeight;
    if (cw < 1 || ch < 1 || !WithinPictureCaps(cw, ch)) return false;
    const RgbQuad colour = MakeRgbQuad(app::RedOf(o.m_canvasColour), app::GreenOf(o.m_canvasColour),
                                       app::BlueOf(o.m_canvasColour), 0);
    // Plain division would turn -1 into 0 and hide a picture one pixel too large. Here -1 gives -1
    // and -3 gives -2, while 3 gives 1.
    auto half = [](std::int64_t d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); };  // rounded down
    std::int64_t dx = half(cw - std::int64_t{img.GetWidth()});
    std::int64_t dy = half(ch - std::int64_t{img.GetHeight()});
    if (dx < 1 || dy < 1) {
        const double pw = img.GetWidth(), ph = img.GetHeight();
        std::int64_t nw = cw, nh = ch;
        // The side that is larger relative to the canvas fills it, and the other follows the
        // picture's shape. A 400x200 picture on a 100x100 canvas becomes 100x50, leaving margins
        // of 0 and 25.
        if (ph / static_cast<double>(ch) > pw / static_cast<double>(cw))
            nw = static_cast<std::int64_t>(static_cast<double>(ch) * pw / ph);
        else
            nh = static_cast<std::int64_t>(static_cast<double>(cw) * ph / pw);
        // A very thin picture can truncate to nothing: 1000x1 on a 100x100 canvas would get a
        // height of 0.
        if (nw < 1 || nh < 1) return false;
        if ((nw != img.GetWidth() || nh != img.GetHeight()) &&
            !img.Resample2(nw, nh, method, kOverflowRepeat, nullptr, true))
            return false;
        dx = half(cw - std::int64_t{img.GetWidth()});
        dy = half(ch - std::int64_t{img.GetHeight()});
    }
    // A margin of 0 is accepted: the fitted picture may fill one side exactly.
    if (dx < 0 || dy < 0) return false;
    if (dx == 0 && dy == 0) return true;
    return img.Expand(dx, dy, dx, dy, colour);
}

}  // namespace

bool WithinPictureCaps(std::int64_t w, std::int64_t h) {
    std::size_t bytes = 0;
    // Sides of 0 or less pass, because ResampleAndPlace takes them to mean that the size is kept;
    // the area is checked only when both sides are positive.
    return w <= static_cast<std::int64_t>(kMaxSide) && h <= static_cast<std::int64_t>(kMaxSide) &&
           (w <= 0 || h <= 0 || CheckedPictureBytes(w, h, 3, bytes));
}

bool MakeResizeTarget(float width, float height, float boxWidth, float boxHeight, ResizeTarget& target) {
    // Whole pixels, truncated; sizes the kit could never make are refused
    // rather than resampled into an enormous picture.
    const double w = std::trunc(static_cast<double>(width)), h = std::trunc(static_cast<double>(height));
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused too.
    // The test has to come before the casts, since converting NaN or a huge value to an integer is
    // undefined.
    if (!(w < 1e9 && h < 1e9) ||
        !WithinPictureCaps(static_cast<std::int64_t>(w), static_cast<std::int64_t>(h)))
        return false;
    target.width = static_cast<std::int64_t>(w);
    target.height = static_cast<std::int64_t>(h);
    target.boxWidth = boxWidth;
    target.boxHeight = boxHeight;
    return true;
}

void CoverBox(float pw, float ph, float boxW, float boxH, float& W, float& H) {
    // Takes the larger of the two scales, so neither side falls short of the box: 400x200 over a
    // 100x100 box becomes 200x100. The picture's sides must not be 0.
    if (boxH / ph > boxW / pw) {
        H = boxH;
        W = pw * boxH / ph;
    } else {
        W = boxW;
        H = ph * boxW / pw;
    }
}

bool ComputeResizeTarget(std::uint32_t pictureWidth, std::uint32_t pictureHeight, const app::AppOptions& o,
                         const ResizePageOptions& page, ResizeTarget& target) {
    if (pictureWidth == 0 || pictureHeight == 0) return false;
    const float pw = static_cast<float>(pictureWidth), ph = static_cast<float>(pictureHeight);
    const float bw = static_cast<float>(static_cast<std::uint32_t>(o.m_resizeWidth));
    const float bh = static_cast<float>(static_cast<std::uint32_t>(o.m_resizeHeight));
    // The box in pixels: a side in percent is a share of the picture's side.
    const float boxW = o.m_widthInPercent ? std::trunc(pw * bw / 100.0f) : bw;
    // Truncated like the width: 50 percent of 333 is 166.
    const float boxH = o.m_heightInPercent ? std::trunc(ph * bh / 100.0f) : bh;
    float W = 0, H = 0;
    // Chooses the side that leads. A 600x800 picture with a 400x300 box and its shape kept becomes
    // 225x300 when the height leads, but 400x533 when the width does. A following side given in
    // percent takes its own share, whatever keepAspect says.
    if (page.heightPriority || (page.switchSides && ph > pw)) {
        H = boxH;
        W = o.m_widthInPercent ? boxW : (page.keepAspect ? pw * H / ph : bw);
    } else {
        W = boxW;
        H = o.m_heightInPercent ? boxH : (page.keepAspect ? ph * W / pw : bh);
    }
    // Replaces the size found above, so with smart crop the priority and aspect switches have no
    // effect on the target.
    if (page.smartCrop) CoverBox(pw, ph, boxW, boxH, W, H);
    return MakeResizeTarget(W, H, boxW, boxH, target);
}

ResizeFailure ResampleAndPlace(CxImage& img, const ResizeTarget& t, const app::AppOptions& o, bool smartCrop,
                               bool notSmaller) {
    const std::int32_t method = o.m_interpolation;
    const std::int64_t tw = t.width, th = t.height;
    // A side of 0 or less keeps the picture's size.
    const bool keep = notSmaller && (tw >= img.GetWidth() || th >= img.GetHeight());
    if (!keep && (tw != img.GetWidth() || th != img.GetHeight()) && tw > 0 && th > 0) {
        if (!img.Resample2(tw, th, method, kOverflowRepeat, nullptr, true)) return ResizeFailure::Resample;
    }
    if (smartCrop) {
        // Half of what sticks out beyond the box is cut from each side: a target 200 wide with a
        // box of 100 starts at 50 and ends at 150. The lower limit of 0 keeps the offset from
        // going negative when the target is narrower than the box.
        const auto left =
            static_cast<std::int64_t>(std::max(0.0f, (static_cast<float>(tw) - t.boxWidth) * 0.5f));
        const auto top =
            static_cast<std::int64_t>(std::max(0.0f, (static_cast<float>(th) - t.boxHeight) * 0.5f));
        // An empty rectangle (the picture kept smaller than the box) leaves it whole.
        img.Crop(left, top, std::int64_t{img.GetWidth()} - left, std::int64_t{img.GetHeight()} - top);
    } else if (o.m_useCanvas) {
        if (!PlaceOnCanvas(img, o, method)) return ResizeFailure::Canvas;
    }
    return ResizeFailure::None;
}

bool ApplyResizeSettings(CxImage& img, const ResizePageOptions& page, app::AppOptions& o) {
    // Stored before the transform step, which receives the same options record; the caller's
    // record keeps these values afterwards.
    o.m_smartCrop = page.smartCrop;
    o.m_notSmaller = page.notSmaller;
    if (!ApplyPictureTransforms(img, 1.0, 1.0, o)) return false;
    if (!o.m_targetSizeMode) {
        ResizeTarget target;
        // Uses the size after the transforms, since percentages and the portrait test depend on
        // the picture's current sides.
        if (!ComputeResizeTarget(img.GetWidth(), img.GetHeight(), o, page, target)) return false;
        if (ResampleAndPlace(img, target, o, page.smartCrop, page.notSmaller) != ResizeFailure::None)
            return false;
    }
    // Also reached in target-size mode, where the picture has been through the transforms but not
    // resampled here.
    ApplySavingSettings(img, o);
    return true;
}

}  // namespace picture
