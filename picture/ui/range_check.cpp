/*
 * Reads numbers from typed text and words the messages for refused ones. Both parsers trim and
 * narrow the text through Ascii, because std::from_chars takes only char, and then insist that it
 * was consumed to the end.
 */
#include "picture/ui/range_check.h"

#include <charconv>
#include <cmath>
#include <string>

#include "locale/placeholders.h"

namespace picture {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The text without surrounding blanks as ASCII, or nothing when another
// character is in it.
std::optional<std::string> Ascii(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    std::string out;
    for (wchar_t c : text) {
        // wchar_t is signed on some platforms, hence the lower bound, which also refuses an
        // embedded null.
        if (c <= 0 || c > 0x7E) return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::wstring Widen(std::string_view s) { return std::wstring(s.begin(), s.end()); }

std::wstring IntText(std::int64_t v) {
    // The longest value, the smallest 64-bit number, takes 20 characters.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Widen(std::string_view(buf, r.ptr - buf));
}

std::wstring RealText(double v) {
    char buf[32];
    // Writes the shortest text that reads back as the same value: 45.9 stays "45.9" and 360.0
    // becomes "360".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Widen(std::string_view(buf, r.ptr - buf));
}

}  // namespace

std::optional<std::int64_t> ParseWholeNumber(std::wstring_view text) {
    auto s = Ascii(text);
    if (!s) return std::nullopt;
    const char* first = s->data();
    const char* last = first + s->size();
    // std::from_chars knows no plus sign. Reading the first character is fine, as Ascii never
    // returns an empty string.
    if (*first == '+') ++first;
    std::int64_t v = 0;
    auto r = std::from_chars(first, last, v);
    // "45.9" stops at the point and is refused, as is a number too large for 64 bits.
    if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
    return v;
}

std::optional<double> ParseRealNumber(std::wstring_view text) {
    auto s = Ascii(text);
    if (!s) return std::nullopt;
    const char* first = s->data();
    const char* last = first + s->size();
    if (*first == '+') ++first;
    double v = 0;
    auto r = std::from_chars(first, last, v);
    // std::from_chars also accepts "inf" and "nan", which no field may hold.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::wstring IntegerRangeMessage(std::int64_t min, std::int64_t max) {
    return locale::FormatText(L"Enter an integer between %s and %s.", {IntText(min), IntText(max)});
}

std::wstring RealRangeMessage(double min, double max) {
    return locale::FormatText(L"Enter a number between %s and %s.", {RealText(min), RealText(max)});
}

std::wstring PositiveIntegerMessage() { return L"Enter a positive integer."; }

}  // namespace picture
