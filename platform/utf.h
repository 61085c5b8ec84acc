// Conversions between wide text (UTF-32 code points in std::wstring) and the
// byte forms that cross the program's edges.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 of the text; a surrogate value or a value above U+10FFFF becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Text of UTF-8 bytes; each ill-formed sequence becomes one U+FFFD
// (maximal subpart rule, as ICU and the web platform do it).
std::wstring Utf8ToWide(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// UTF-16 code units of the text (pairs above U+FFFF); invalid values become U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);

// Text of UTF-16 code units: pairs are joined, a lone surrogate becomes U+FFFD.
std::wstring Utf16ToWide(std::u16string_view units);

}  // namespace platform
