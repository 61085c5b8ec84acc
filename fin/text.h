// Text routines that the whole engine shares. Case folding is ASCII-only and
// nothing here depends on the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"

namespace fin {

// TAB, LF, CR, space, U+00A0, U+202F and U+FEFF.
bool IsWhite(wchar_t c);
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Letter of any alphabet (ICU).
bool IsLetter(wchar_t c);

std::wstring Trim(std::wstring_view text);
std::wstring TrimQuotes(std::wstring_view text);
std::wstring CollapseWhitespace(std::wstring_view text);
std::wstring ToSingleLine(std::wstring_view text);
std::wstring ToQifFieldText(std::wstring_view text);
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view pattern, std::wstring_view replacement);
// Named SplitText so that it cannot hide the model's Split record.
std::vector<std::wstring> SplitText(std::wstring_view text, wchar_t separator);
std::vector<std::wstring> SplitLines(std::wstring_view text);

// ASCII letters only (platform/ascii.h), never the process locale.
inline wchar_t FoldLower(wchar_t c) { return platform::AsciiLower(c); }
inline wchar_t FoldUpper(wchar_t c) { return platform::AsciiUpper(c); }
inline std::wstring ToLower(std::wstring_view text) { return platform::AsciiLower(text); }
inline std::wstring ToUpper(std::wstring_view text) { return platform::AsciiUpper(text); }
bool ContainsNoCase(std::wstring_view text, std::wstring_view needle);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

std::wstring Int64ToText(std::int64_t value);

std::wstring EscapeHtml(std::wstring_view text);
std::wstring EscapeHtmlAttribute(std::wstring_view text);
std::wstring DecodeEntities(std::wstring_view text);

// Reads a run of ASCII digits at text[pos...] into value without overflow
// (saturates at limit). Returns the number of digits consumed.
std::size_t ParseDigitsBounded(std::wstring_view text, std::size_t pos, std::int64_t limit,
                               std::int64_t& value);

}  // namespace fin
