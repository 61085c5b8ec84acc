// Output names of the picture batch: the type and the path that an input
// picture is written to, from the Convert page's choices.
#pragma once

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
