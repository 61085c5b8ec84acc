// Reduction of a 24-bit picture to at most a given number of palette colours.
#pragma once

#include <cstddef>

#include "picture/kit/ximage.h"

namespace picture {

// An 8-bit palette picture of src's size and alpha. A picture with no more
// distinct colours than maxColours keeps them exactly; otherwise median cut
// over a 15-bit histogram, each colour mapped to its nearest palette entry.
// Palette pictures are copied as they are.
bool QuantizePicture(const CxImage& src, std::size_t maxColours, CxImage& out);

}  // namespace picture
