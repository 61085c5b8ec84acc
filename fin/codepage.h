// Code pages and byte decoding. Bytes are decoded once, on reading; the name
// of the encoding used is recorded with the statement set.
#pragma once

#include <string>
#include <string_view>

namespace fin {

std::wstring DecodeText(std::string_view bytes, const std::wstring& forcedLabel,
                        const std::wstring& headerLabel, std::wstring* encodingName = nullptr);
// True when DecodeText's text is the bytes themselves read as UTF-8 from
// `offset` on (3 after a UTF-8 byte-order mark): well-formed UTF-8, or ASCII
// in a code page that keeps ASCII as it is. Sets the encoding's name then.
bool DecodesAsUtf8(std::string_view bytes, const std::wstring& forcedLabel, const std::wstring& headerLabel,
                   std::size_t& offset, std::wstring* encodingName = nullptr);
int CodePageFromName(std::wstring_view label);
std::wstring CodePageName(int codePage);
std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian, std::size_t offset);
// Converts through ICU; invalid input becomes U+FFFD. Empty when the bytes are
// empty or the code page has no converter here.
std::wstring BytesToWide(std::string_view bytes, int codePage);
std::wstring Utf8ToWide(std::string_view bytes);
std::string WideToUtf8(std::wstring_view text);
bool IsUtf8(std::string_view bytes, bool strict);
// Bytes of the text in a single-byte code page; a character without a byte
// becomes "?". Empty for a code page that is not single-byte.
std::string EncodeSingleByte(std::wstring_view text, int codePage);
// True when ICU has a converter for the code page.
bool CodePageAvailable(int codePage);
// The Windows ANSI code page that matches the user's language (LC_ALL, LC_CTYPE, LANG).
int SystemCodePage();

}  // namespace fin
