// Numbers with a fixed count of decimals, without the process locale: a German
// locale must not turn a wkhtmltopdf margin or a style-sheet size into "10,0".
#pragma once

#include <string>

namespace fin {

// FormatFixed(10, 1) is "10.0", FormatFixed(13.175, 2) "13.18" (nearest,
// as the C library rounds the binary value). Precision is clamped to 0-17;
// a value that is not finite gives "0".
std::string FormatFixed(double value, int precision);
std::wstring FormatFixedWide(double value, int precision);

}  // namespace fin
