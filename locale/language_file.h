// Reading a language file: lines of key, "=" and text, in UTF-8 or UTF-16
// chosen by the byte-order mark.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace locale {

using TextMap = std::unordered_map<std::wstring, std::wstring>;

// EF BB BF: UTF-8; FE FF: UTF-16BE; anything else (FF FE, no mark, a file
// shorter than a mark): UTF-16LE. The mark is dropped.
std::wstring DecodeLanguageFile(std::string_view bytes);

// Lines end at LF (a CR before it is dropped). Empty lines, lines without "="
// and lines that begin with "=" are skipped; the key is trimmed, the text kept
// as it stands but for the two-character sequences \r and \n, which become
// line breaks. A later line wins.
TextMap ParseLanguageText(std::wstring_view text);

// Reads and parses a file; false (and an empty map) when it cannot be read.
bool ReadLanguageFile(const std::wstring& path, TextMap& texts);

}  // namespace locale
