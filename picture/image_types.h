// Picture types by file name. The type comes from the name's extension alone;
// a file's contents are never sniffed for it.
#pragma once

#include <string_view>

#include "picture/kit/image_type.h"

namespace picture {

// The type of a path or file name (see image_type.h for the numbers).
// Only the first three characters of the extension count, except for
// "avif" and "wbmp", which must be whole. No side effects; any thread.
ImageType GetImageTypeFromName(std::wstring_view name);

// True for the types that can be written: BMP, GIF, JPEG, PNG, TIFF, TGA,
// PCX and WebP.
bool IsWritablePictureType(ImageType type);

}  // namespace picture
