// Output names of the picture batch: the type and the path that an input
// picture is written to, from the Convert page's choices.
#pragma once

#include <cstdint>
#include <string>

#include "picture/kit/image_type.h"

namespace picture {

// What the window's controls and the options record say about the names.
struct OutputNameChoices {
    std::wstring destination;      // the destination box's text
    bool overwriteFolder = false;  // the box shows the "next to the input" entry
    bool keepFolderStructure = false;
    std::wstring formatText;  // the output format list's text, e.g. "JPEG (*.jpg)"
    bool usePrefix = false;
    std::wstring prefix;
    bool useSuffix = false;
    std::wstring suffix;
    int nameCase = 0;  // 0 as it is, 1 lower case, 2 upper case (the file name only)
};

// The type of the format text's first three characters after its last dot;
// when that names none, the input's own type; an unwritable type gives JPEG.
ImageType GetOutputPictureType(const std::wstring& inputPath, const std::wstring& formatText);

// The output path of an input picture. The folder is created when the folder
// structure is kept. False with an error text when the folder cannot be
// made or the path would be too long for the file system (it is never cut).
bool BuildPictureOutputPath(const std::wstring& inputPath, const OutputNameChoices& choices,
                            std::wstring& outputPath, std::wstring& error);

}  // namespace picture

namespace picture {

// The preview's resolution taken into the options record: on success, when
// both values are still 100, a non-zero low half becomes the X and a
// non-zero high half the Y resolution. True when something changed.
bool TakePreviewResolution(std::uint16_t& xDpi, std::uint16_t& yDpi, bool success, std::uint32_t packed);

// A target side of the resize page in pixels: the value itself for a unit
// other than percent (position 0); in percent, the preview picture's side
// times the value / 100, or `fallback` (1280 or 1024) without a picture.
int TargetSidePixels(int unitPosition, int value, int pictureSide, int fallback);

}  // namespace picture
