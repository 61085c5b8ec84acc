// Reading numbers typed into dialog fields, and the range messages a dialog
// shows when a field is refused. No locale is consulted: digits are ASCII and
// the decimal separator is ".".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace picture {

// A whole number with an optional sign, blanks around it allowed.
std::optional<std::int64_t> ParseWholeNumber(std::wstring_view text);
// A real number ("45.9", "-1", "1e2"), blanks around it allowed.
std::optional<double> ParseRealNumber(std::wstring_view text);

// "Enter an integer between 1 and 5000."
std::wstring IntegerRangeMessage(std::int64_t min, std::int64_t max);
// "Enter a number between 0 and 360."
std::wstring RealRangeMessage(double min, double max);
// "Enter a positive integer."
std::wstring PositiveIntegerMessage();

}  // namespace picture
