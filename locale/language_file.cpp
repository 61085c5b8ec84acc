/*
 * Turns the bytes of a language file into a map from key to text. The bytes are read up to a size
 * limit, decoded by their byte-order mark and then split into lines, each cut at its first equals
 * sign.
 */
#include "locale/language_file.h"

#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace locale {
namespace {

// Language files are small; anything far larger is not one.
constexpr std::uint64_t kMaxLanguageFileBytes = 64u << 20;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring_view TrimBlanks(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Makes one pass from left to right and does not search the replacements again. The pattern must
// not be empty, or the index would never advance.
void ReplaceAll(std::wstring& text, std::wstring_view pattern, wchar_t replacement) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, pattern.size(), pattern) == 0) {
            out.push_back(replacement);
            i += pattern.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    text.swap(out);
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Stops before an odd last byte, which is dropped. The unsigned casts keep a byte of 80 or
    // above from sign-extending into the high half; little-endian 41 00 gives 0x0041.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return platform::Utf16ToWide(units);
}

}  // namespace

std::wstring DecodeLanguageFile(std::string_view bytes) {
    // substr on a view clamps its length, so input shorter than a mark simply fails these
    // comparisons.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return platform::Utf8ToWide(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(bytes.substr(2), true);
    if (bytes.substr(0, 2) == "\xFF\xFE") bytes.remove_prefix(2);
    return DecodeUtf16(bytes, false);
}

TextMap ParseLanguageText(std::wstring_view text) {
    TextMap texts;
    while (!text.empty()) {
        const std::size_t eol = text.find(L'\n');
        std::wstring_view line = text.substr(0, eol);
        // Without a line feed the rest of the text is the last line, and removing all of it ends
        // the loop.
        text.remove_prefix(eol == std::wstring_view::npos ? text.size() : eol + 1);
        if (eol != std::wstring_view::npos && !line.empty() && line.back() == L'\r') line.remove_suffix(1);
        const std::size_t eq = line.find(L'=');
        if (line.empty() || eq == std::wstring_view::npos || eq == 0) continue;
        std::wstring value(line.substr(eq + 1));
        ReplaceAll(value, L"\\r", L'\r');
        ReplaceAll(value, L"\\n", L'\n');
        // Only the first equals sign separates, so "A = b=c" stores " b=c" under "A", with its
        // leading blank.
        texts.insert_or_assign(std::wstring(TrimBlanks(line.substr(0, eq))), std::move(value));
    }
    return texts;
}

bool ReadLanguageFile(const std::wstring& path, TextMap& texts) {
    texts.clear();
    std::string bytes;
    if (platform::ReadFile(platform::ToNativePath(path), bytes, kMaxLanguageFileBytes) !=
        platform::ReadResult::Ok)
        return false;
    texts = ParseLanguageText(DecodeLanguageFile(bytes));
    return true;
}

}  // namespace locale
