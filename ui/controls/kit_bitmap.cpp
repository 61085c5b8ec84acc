#include "ui/controls/kit_bitmap.h"

#include <wx/image.h>

namespace ui {

// The kit counts rows from the bottom; wx from the top.
wxBitmap KitPictureToBitmap(const picture::CxImage& img) {
    const int w = static_cast<int>(img.GetWidth()), h = static_cast<int>(img.GetHeight());
    if (w <= 0 || h <= 0) return wxBitmap();
    wxImage image(w, h, false);
    unsigned char* out = image.GetData();
    for (int top = 0; top < h; ++top)
        for (int x = 0; x < w; ++x) {
            const picture::RgbQuad c = img.GetPixelColor(x, h - 1 - top, false);
            *out++ = c.red;
            *out++ = c.green;
            *out++ = c.blue;
        }
    return wxBitmap(image);
}

}  // namespace ui
