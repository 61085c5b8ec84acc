// The program's own pictures (resources/*.png), carried inside the program.
#pragma once

#include <wx/bmpbndl.h>

#include <string_view>

namespace ui {

// The picture of that name (the file name without ".png"); an empty bundle
// when there is none.
wxBitmapBundle ResourceBitmap(std::string_view name);
// The picture scaled to a side of `size` pixels (icons in image lists).
wxBitmap ResourceBitmapOfSize(std::string_view name, int size);
wxBitmap ResourceBitmapOfSize(std::string_view name, wxSize size);

}  // namespace ui
