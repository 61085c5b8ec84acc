/*
 * Connects the preview control to the picture engine by converting between CxImage and
 * PreviewImage. Decode loads a file and converts it once, while ApplyTransforms goes there and
 * back because the transform step works on a CxImage. The process-wide default decoder at the end
 * is shared by the controls and guarded by a mutex.
 */
#include "picture/ui/kit_preview_decoder.h"

#include <algorithm>
#include <mutex>

#include "picture/image_types.h"
#include "picture/loading.h"
#include "picture/transform.h"

namespace picture {

bool ToPreviewImage(const CxImage& image, PreviewImage& out) {
    out = PreviewImage();
    if (!image.IsValid()) return false;
    const std::uint32_t w = image.GetWidth(), h = image.GetHeight();
    if (!out.Create(w, h)) return false;
    const bool alpha = image.HasAlpha();
    if (alpha) out.alpha.resize(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        // In a picture 4 rows high, preview row 0 therefore reads kit row 3.
        const std::uint32_t row = h - 1 - y;  // the kit counts rows from the bottom
        std::uint8_t* dst = &out.rgb[std::size_t{y} * w * 3];
        // At 24 bits the bytes can be read straight from the row, with red and blue swapped. Other
        // depths go through GetPixelColor, which yields a colour whatever the storage.
        if (image.GetBpp() == 24) {
            const std::uint8_t* src = image.GetBits(row);
            for (std::uint32_t x = 0; x < w; ++x) {
                dst[x * 3] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3];
            }
        } else {
            for (std::uint32_t x = 0; x < w; ++x) {
                const RgbQuad c = image.GetPixelColor(x, row, false);
                dst[x * 3] = c.red;
                dst[x * 3 + 1] = c.green;
                dst[x * 3 + 2] = c.blue;
            }
        }
        if (alpha) {
            const std::uint8_t* a = image.AlphaGetPointer(row);
            std::copy(a, a + w, &out.alpha[std::size_t{y} * w]);
        }
    }
    // Clamped because the preview holds the resolution in 16 bits, where a larger or negative
    // value would wrap.
    out.xDpi = static_cast<std::uint16_t>(std::clamp(image.GetXDPI(), 0, 65535));
    out.yDpi = static_cast<std::uint16_t>(std::clamp(image.GetYDPI(), 0, 65535));
    out.exifOrientation = image.GetExifOrientation();
    return true;
}

bool FromPreviewImage(const PreviewImage& p, CxImage& out) {
    out.Clear();
    // The exact size test also keeps the loop below, which reads three bytes at a time, inside the
    // buffer.
    if (p.empty() || p.rgb.size() != std::size_t{p.width} * p.height * 3) return false;
    std::vector<std::uint8_t> bgr(p.rgb.size());
    for (std::size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = p.rgb[i + 2];
        bgr[i + 1] = p.rgb[i + 1];
        bgr[i + 2] = p.rgb[i];
    }
    if (!out.CreateFromArray(bgr.data(), p.width, p.height, std::size_t{p.width} * 3, /*topFirst=*/true))
        return false;
    // Alpha is optional here: if the sizes disagree or the plane cannot be created, the picture
    // goes on without it.
    if (p.alpha.size() == std::size_t{p.width} * p.height && out.AlphaCreate())
        for (std::uint32_t y = 0; y < p.height; ++y)
            std::copy_n(&p.alpha[std::size_t{y} * p.width], p.width, out.AlphaGetPointer(p.height - 1 - y));
    out.SetXDPI(p.xDpi);
    out.SetYDPI(p.yDpi);
    out.SetExifOrientation(p.exifOrientation);
    return true;
}

bool KitPreviewDecoder::Decode(const std::wstring& path, PreviewImage& out) {
    CxImage image;
    return LoadPictureByType(path, image) && ToPreviewImage(image, out);
}

std::uint32_t KitPreviewDecoder::TypeOf(const std::wstring& path) const { return GetImageTypeFromName(path); }

// The caller's picture is replaced only after both conversions have succeeded; otherwise it stays
// as it was, without the options applied.
void KitPreviewDecoder::ApplyTransforms(PreviewImage& picture, double scaleX, double scaleY) const {
    CxImage image;
    if (!FromPreviewImage(picture, image)) return;
    ApplyPictureTransforms(image, scaleX, scaleY);
    PreviewImage result;
    if (ToPreviewImage(image, result)) picture = std::move(result);
}

namespace {

std::mutex defaultMutex;
std::shared_ptr<IPreviewDecoder> defaultDecoder;  // none: the kit's

}  // namespace

std::shared_ptr<IPreviewDecoder> DefaultPreviewDecoder() {
    std::lock_guard<std::mutex> lock(defaultMutex);
    // Made on first use and then shared, so later callers get the same object until another is
    // set.
    if (!defaultDecoder) defaultDecoder = std::make_shared<KitPreviewDecoder>();
    return defaultDecoder;
}

// Null empties the slot, and the next DefaultPreviewDecoder call fills it with a new
// KitPreviewDecoder. Controls already made keep the decoder they hold.
void SetDefaultPreviewDecoder(std::shared_ptr<IPreviewDecoder> decoder) {
    std::lock_guard<std::mutex> lock(defaultMutex);
    defaultDecoder = std::move(decoder);
}

}  // namespace picture
