// printf-style placeholders in message texts. A text from a language file is
// never handed to printf: its placeholders are checked against the English
// text's and filled by FormatText.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace locale {

// The placeholders of a text in order, each as its length modifier and
// conversion ("d", "s", "ld"); a "*" width or precision counts as "*" before
// its placeholder, an unfinished one as "?". "%%" is no placeholder.
std::vector<std::wstring> Placeholders(std::wstring_view text);

// True when both texts take the same arguments in the same order.
bool SamePlaceholders(std::wstring_view a, std::wstring_view b);

// Replaces the placeholders of a format, in order, by the given texts (the
// caller turns numbers into text); "%%" gives "%". Missing arguments give
// nothing, extra ones are ignored.
std::wstring FormatText(std::wstring_view format, std::initializer_list<std::wstring_view> args);

}  // namespace locale
