// Two drawing helpers on a device context: a bitmap turned by its EXIF
// orientation and fitted into a box, and a text centred in a box.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

namespace ui {

// Low four bits of the flags: the EXIF orientation (0 and 1 draw the bitmap
// as it is, 2 to 8 mirrored and turned, above 8 nothing).
inline constexpr int kOrientationMask = 0x0F;
// Stretch the bitmap to the box's height instead of fitting it.
inline constexpr int kDrawStretchToHeight = 0x10;

// The picture as an EXIF orientation asks it to be shown; an invalid
// image for orientations above 8.
wxImage OrientImage(const wxImage& image, int orientation);

// Draws the bitmap into the box: turned by the orientation, then (without
// the stretch flag) fitted with its shape kept, never enlarged, and centred.
// Returns the area drawn (empty when nothing was drawn).
wxRect DrawOrientedBitmap(wxDC& dc, const wxBitmap& bitmap, const wxRect& box, int flags);

// Draws the text in the box, centred across when narrower than it, and
// moved up by its own height when asked. Returns the text's rectangle.
wxRect DrawTextCentred(wxDC& dc, const wxString& text, const wxRect& box, bool moveUp);

}  // namespace ui
