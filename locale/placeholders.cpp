/*
 * Reads printf-style placeholders with one scanner, ReadPlaceholder, which both the comparison and
 * the filling of texts use, so the two agree on where a placeholder ends. Placeholders collects
 * what the scanner found, SamePlaceholders compares two such lists, and FormatText puts the
 * caller's texts where the placeholders stood. No state is kept between calls.
 */
#include "locale/placeholders.h"

namespace locale {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsConversion(wchar_t c) {
    return std::wstring_view(L"diouxXeEfFgGaAcCsSpn").find(c) != std::wstring_view::npos;
}

bool IsLength(wchar_t c) { return std::wstring_view(L"hlLqjztIw").find(c) != std::wstring_view::npos; }

struct PlaceholderShape {
    std::size_t end = 0;             // index after the placeholder
    std::vector<std::wstring> args;  // what it consumes; empty for "%%"
};

// Reads the placeholder that starts at text[pos] == '%'.
PlaceholderShape ReadPlaceholder(std::wstring_view text, std::size_t pos) {
    PlaceholderShape placeholder;
    std::size_t i = pos + 1;
    if (i < text.size() && text[i] == L'%') {
        placeholder.end = i + 1;
        return placeholder;
    }
    // Argument number ("%2$s") is kept in the entry, so reordering shows as a difference.
    std::wstring position;
    // Digits here may be an argument number or a width, and only a following "$" tells which.
    // Without it i stays put and number() reads the same digits as a width: "%2$s" gives "2$s",
    // "%12d" gives just "d".
    std::size_t j = i;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j > i && j < text.size() && text[j] == L'$') {
        position.assign(text.substr(i, j + 1 - i));
        i = j + 1;
    }
    while (i < text.size() && std::wstring_view(L"-+ #0'").find(text[i]) != std::wstring_view::npos) ++i;
    auto number = [&] {
        if (i < text.size() && text[i] == L'*') {
            placeholder.args.push_back(L"*");
            ++i;
        } else {
            while (i < text.size() && IsDigit(text[i])) ++i;
        }
    };
    number();
    if (i < text.size() && text[i] == L'.') {
        ++i;
        number();
    }
    const std::size_t lengthStart = i;
    while (i < text.size() && IsLength(text[i])) ++i;
    if (i < text.size() && IsConversion(text[i])) {
        placeholder.args.push_back(position + std::wstring(text.substr(lengthStart, i + 1 - lengthStart)));
        placeholder.end = i + 1;
    } else {
        // i is at least pos + 1 here, so the callers' loops still move on. The character that did
        // not fit is not consumed and stays ordinary text: "100%!" gives "?" and then a plain "!".
        placeholder.args.push_back(L"?");
        placeholder.end = i;
    }
    return placeholder;
}

}  // namespace

std::vector<std::wstring> Placeholders(std::wstring_view text) {
    std::vector<std::wstring> out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != L'%') {
            ++i;
            continue;
        }
        PlaceholderShape placeholder = ReadPlaceholder(text, i);
        out.insert(out.end(), placeholder.args.begin(), placeholder.args.end());
        i = placeholder.end;
    }
    return out;
}

bool SamePlaceholders(std::wstring_view a, std::wstring_view b) {
    const bool pa = a.find(L'%') != std::wstring_view::npos, pb = b.find(L'%') != std::wstring_view::npos;
    if (!pa && !pb) return true;
    return Placeholders(a) == Placeholders(b);
}

std::wstring FormatText(std::wstring_view format, std::initializer_list<std::wstring_view> args) {
    std::wstring out;
    out.reserve(format.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != L'%') {
            out.push_back(format[i++]);
            continue;
        }
        PlaceholderShape placeholder = ReadPlaceholder(format, i);
        // Only "%%" has no entries. Any other placeholder takes one text, an unfinished one too,
        // and "%*d" also takes one although it has two entries.
        if (placeholder.args.empty()) {
            out.push_back(L'%');
        } else if (next != args.end()) {
            out.append(*next++);
        }
        i = placeholder.end;
    }
    return out;
}

}  // namespace locale
