/*
 * Writes a double as plain decimal text through std::to_chars, which ignores the locale; the wide
 * form copies the narrow result.
 */
#include "fin/fixed_text.h"

#include <charconv>
#include <cmath>

namespace fin {

std::string FormatFixed(double value, int precision) {
    if (!std::isfinite(value)) value = 0;
    if (precision < 0) precision = 0;
    // With this limit 309 digits, sign, point and decimals still fit buf.
    if (precision > 17) precision = 17;
    char buf[400];  // the largest double has 309 integer digits
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc{}) return "0";
    return std::string(buf, r.ptr);
}

std::wstring FormatFixedWide(double value, int precision) {
    const std::string s = FormatFixed(value, precision);
    return std::wstring(s.begin(), s.end());
}

}  // namespace fin
