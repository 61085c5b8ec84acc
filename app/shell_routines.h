// Small routines of the application shell, used by the command line and the
// picture batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Drops a leading double quote, then a trailing one, then trims white space
// at both ends.
std::wstring StripQuotesAndTrim(std::wstring_view text);

// Bytes of a hex text: byte i from characters 2i (high) and 2i+1 (low); a
// trailing odd digit is ignored. A character that is no hex digit counts as 0.
std::vector<std::uint8_t> ParseHexBytes(std::wstring_view hex);

// The number of processors online; at least 1.
unsigned GetProcessorCount();

}  // namespace app
