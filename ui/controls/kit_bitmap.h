// A picture of the imaging kit as a wx bitmap, for the controls that show
// decoded thumbnails.
#pragma once

#include <wx/bitmap.h>

#include "picture/kit/ximage.h"

namespace ui {

// An empty bitmap for an empty picture.
wxBitmap KitPictureToBitmap(const picture::CxImage& img);

}  // namespace ui
