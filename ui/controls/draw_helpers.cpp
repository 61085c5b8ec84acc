/*
 * Turns, fits and draws bitmaps, and centres text, on the caller's device context.
 * DrawOrientedBitmap has OrientImage turn the pixels first and measures afterwards, because a
 * quarter turn swaps width and height. A bad bitmap, box or orientation gives an empty rectangle
 * and leaves the context untouched.
 */
#include "ui/controls/draw_helpers.h"

#include <algorithm>
#include <cstdint>

namespace ui {

wxImage OrientImage(const wxImage& image, int orientation) {
    switch (orientation) {
        case 0:
        case 1: return image;
        case 2: return image.Mirror(true);
        case 3: return image.Rotate180();
        case 4: return image.Mirror(false);
        case 5: return image.Rotate90(true).Mirror(true);  // transposed
        case 6: return image.Rotate90(true);
        case 7: return image.Rotate90(false).Mirror(true);  // transversed
        case 8: return image.Rotate90(false);
        default: return wxImage();
    }
}

wxRect DrawOrientedBitmap(wxDC& dc, const wxBitmap& bitmap, const wxRect& box, int flags) {
    if (!bitmap.IsOk() || box.width <= 0 || box.height <= 0) return wxRect();
    const int orientation = flags & kOrientationMask;
    if (orientation > 8) return wxRect();
    wxImage image =
        orientation <= 1 ? bitmap.ConvertToImage() : OrientImage(bitmap.ConvertToImage(), orientation);
    if (!image.IsOk()) return wxRect();
    // 64 bits keep the products below from overflowing.
    const std::int64_t w = image.GetWidth(), h = image.GetHeight();
    std::int64_t dw = w, dh = h;
    if (flags & kDrawStretchToHeight) {
        dh = box.height;
        dw = std::max<std::int64_t>(1, w * box.height / h);
    } else if (w > box.width || h > box.height) {
        // The limiting side fills the box.
        if (w * box.height > h * box.width) {
            // A 400 by 200 picture in a 100 by 100 box is limited by its width, as 400 * 100 > 200
            // * 100, and becomes 100 by 50.
            dw = box.width;
            // A very flat picture would round to height 0, which Rescale does not accept.
            dh = std::max<std::int64_t>(1, h * box.width / w);
        } else {
            dh = box.height;
            dw = std::max<std::int64_t>(1, w * box.height / h);
        }
    }
    if (dw != w || dh != h) image.Rescale(static_cast<int>(dw), static_cast<int>(dh), wxIMAGE_QUALITY_HIGH);
    // A stretched picture may be wider than the box; the offset is then negative and it sticks out
    // equally on both sides.
    const wxRect drawn(box.x + (box.width - static_cast<int>(dw)) / 2,
                       box.y + (box.height - static_cast<int>(dh)) / 2, static_cast<int>(dw),
                       static_cast<int>(dh));
    dc.DrawBitmap(wxBitmap(image), drawn.x, drawn.y, image.HasAlpha() || image.HasMask());
    return drawn;
}

wxRect DrawTextCentred(wxDC& dc, const wxString& text, const wxRect& box, bool moveUp) {
    const wxSize extent = dc.GetTextExtent(text);
    // Only the returned width is cut to the box. Longer text starts at the left edge and is drawn
    // in full.
    wxRect r(box.x, box.y, std::min(extent.x, box.width), extent.y);
    if (extent.x < box.width) r.x = box.x + (box.width - extent.x) / 2;
    if (moveUp) r.y -= extent.y;
    dc.DrawText(text, r.x, r.y);
    return r;
}

}  // namespace ui
