// The command-line picture conversion: one picture from -in into the -out
// folder, through the transform step, resizing, cropping or the canvas, and
// the encoder settings of the options record. No window, no display.
#pragma once

#include <string>
#include <string_view>

#include "app/app_options.h"
#include "app/command_line_args.h"

namespace app {

// The output path for an input path: the -out folder (quotes removed,
// trimmed, "/" appended when missing), the input's base name, " " and the
// -suffix value when one is given, then "." and the first three characters
// of -outformat when that names a picture type, else the input's extension.
// Never shortened.
std::wstring BuildCommandLineOutputPath(const CommandLineArgs& args, std::wstring_view inputPath);

// Converts the picture that the switches name, writing the options record's
// picture fields as it goes. True when the output file was written; false
// with one line in error (a fixed phrase and the path concerned) otherwise,
// and then no output file exists under the output name.
bool RunCommandLineConversion(const CommandLineArgs& args, AppOptions& options, std::wstring& error);

// The canvas colour of a -cc text: "#" and six hexadecimal digits give that
// colour; anything else gives white.
ColorRef ParseCanvasColour(std::wstring_view text);

}  // namespace app
