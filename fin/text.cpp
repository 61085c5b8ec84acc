/*
 * Provides stateless helpers for trimming, splitting, comparing, number conversion and HTML
 * entities. The small ones carry the larger: the white-space test drives trimming and collapsing,
 * collapsing prepares QIF fields, and attribute escaping is HTML escaping followed by a
 * replacement. Functions that produce text return new strings, so a result does not depend on the
 * lifetime of the view passed in. They share no state and can be called in any order.
 */
#include "fin/text.h"

#include <unicode/uchar.h>

namespace fin {

// Other blanks, such as form feed or vertical tab, count as text and survive trimming.
bool IsWhite(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ' || c == 0x00A0 || c == 0x202F || c == 0xFEFF;
}

// ICU tests a single code point, so half of a surrogate pair does not count as a letter.
bool IsLetter(wchar_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

std::wstring Trim(std::wstring_view text) {
    // Both ends move inward and stop when they meet, so text made only of white space gives an
    // empty string.
    std::size_t b = 0, e = text.size();
    while (b < e && IsWhite(text[b])) ++b;
    while (e > b && IsWhite(text[e - 1])) --e;
    return std::wstring(text.substr(b, e - b));
}

std::wstring TrimQuotes(std::wstring_view text) {
    std::wstring t = Trim(text);
    // Removes one matching pair at most, and the size test keeps a lone quote mark from counting
    // as both ends. Blanks inside the quotes remain.
    if (t.size() >= 2 && t.front() == t.back() && (t.front() == L'"' || t.front() == L'\''))
        return t.substr(1, t.size() - 2);
    return t;
}

std::wstring CollapseWhitespace(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (wchar_t c : text) {
        if (IsWhite(c)) {
            // A space is only remembered here and written before the next visible character.
            // Leading runs are dropped because out is still empty, and trailing runs because
            // nothing follows.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(L' ');
        pendingSpace = false;
        out.push_back(c);
    }
    return out;
}

std::wstring ToSingleLine(std::wstring_view text) { return CollapseWhitespace(text); }

std::wstring ToQifFieldText(std::wstring_view text) {
    std::wstring s = ToSingleLine(text);
    // A line starting with "^" ends a record in QIF, so a leading space keeps such a value from
    // cutting the record short.
    if (!s.empty() && s[0] == L'^') s.insert(s.begin(), L' ');
    return s;
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view pattern, std::wstring_view replacement) {
    // An empty pattern would be found at the same position forever, and the loop would not end.
    if (pattern.empty()) return std::wstring(text);
    std::wstring out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(pattern, pos);
        if (hit == std::wstring_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        // The search resumes behind the match in the source, so inserted text is not scanned again
        // and a replacement may contain the pattern.
        pos = hit + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Gives one part more than there are separators: "a,,b" becomes "a", "" and "b", and empty text
// becomes one empty part.
std::vector<std::wstring> SplitText(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t hit = text.find(separator, start);
        if (hit == std::wstring_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, hit - start));
        start = hit + 1;
    }
}

// Accepts LF, CRLF and lone CR, even mixed. Unlike SplitText, it adds no empty entry after a final
// line end, and empty text gives no lines.
std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n') {
            // The CR of a CRLF pair was passed over by the branch below and is cut off here.
            // Testing i > start first also prevents a read before the text.
            std::size_t end = (i > start && text[i - 1] == L'\r') ? i - 1 : i;
            lines.emplace_back(text.substr(start, end - start));
            start = i + 1;
        } else if (text[i] == L'\r' && (i + 1 >= text.size() || text[i + 1] != L'\n')) {
            lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

bool ContainsNoCase(std::wstring_view text, std::wstring_view needle) {
    // An empty needle counts as contained in any text, even an empty one.
    if (needle.empty()) return true;
    return ToLower(text).find(ToLower(needle)) != std::wstring::npos;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    // Unequal lengths end the comparison early, which also keeps the index valid for both texts.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldLower(a[i]) != FoldLower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::wstring Int64ToText(std::int64_t value) {
    // Integer arithmetic, so INT64_MIN needs no special case beyond unsigned magnitude.
    wchar_t buf[24];
    // Digits come out lowest first, so the buffer is filled from its end. The longest result,
    // INT64_MIN with its sign, takes 20 of the 24 places, and the do loop makes zero print as "0".
    int i = 24;
    std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        buf[--i] = static_cast<wchar_t>(L'0' + mag % 10);
        mag /= 10;
    } while (mag);
    if (value < 0) buf[--i] = L'-';
    return std::wstring(buf + i, buf + 24);
}

std::wstring EscapeHtml(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            default:
                // Other control characters, line breaks included, become one space each; a tab
                // stays.
                if (c < 0x20 && c != L'\t')
                    out.push_back(L' ');
                else
                    out.push_back(c);
        }
    }
    return out;
}

std::wstring EscapeHtmlAttribute(std::wstring_view text) {
    // Quotes are replaced after EscapeHtml, because the reverse order would escape the ampersand
    // of the new entity. Apostrophes are unchanged, so attribute values must stand in double
    // quotes.
    return ReplaceAll(EscapeHtml(text), L"\"", L"&quot;");
}

// Decodes in a single pass: output is not examined again, so a doubly escaped entity loses one
// level only.
std::wstring DecodeEntities(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c != L'&') {
            out.push_back(c);
            ++i;
            continue;
        }
        // Only the next ten characters can hold the semicolon; a bounded look keeps
        // a long run of ampersands without one linear.
        std::size_t semi = text.substr(i + 1, 10).find(L';');
        if (semi != std::wstring_view::npos) semi += i + 1;
        // Without a semicolon in reach the ampersand is ordinary text, as in "AT&T".
        if (semi == std::wstring_view::npos) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::wstring_view name = text.substr(i + 1, semi - i - 1);
        // Zero means that no name matched, and the numeric and unknown cases below depend on that.
        wchar_t decoded = 0;
        bool numeric = !name.empty() && name[0] == L'#';
        if (EqualsNoCase(name, L"amp"))
            decoded = L'&';
        else if (EqualsNoCase(name, L"lt"))
            decoded = L'<';
        else if (EqualsNoCase(name, L"gt"))
            decoded = L'>';
        else if (EqualsNoCase(name, L"quot"))
            decoded = L'"';
        else if (EqualsNoCase(name, L"apos"))
            decoded = L'\'';
        else if (EqualsNoCase(name, L"nbsp"))
            decoded = L' ';
        if (decoded) {
            out.push_back(decoded);
        } else if (numeric) {
            const bool hex = name.size() >= 3 && (name[1] == L'x' || name[1] == L'X');
            std::uint32_t value = 0;
            bool any = false;
            for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
                wchar_t d = name[k];
                int v;
                if (d >= L'0' && d <= L'9')
                    v = d - L'0';
                else if (hex && d >= L'a' && d <= L'f')
                    v = d - L'a' + 10;
                else if (hex && d >= L'A' && d <= L'F')
                    v = d - L'A' + 10;
                else
                    break;
                any = true;
                // Builds the number digit by digit: "#x41" gives 4, then 4 * 16 + 1 = 65, the
                // letter A.
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                if (value > 0x10FFFF) break;  // already out of range; at most 9 digits keep this bounded
            }
            // One code point here; a value above U+FFFF is the surrogate pair in UTF-16.
            if (any && value >= 1 && value <= 0x10FFFF) out.push_back(static_cast<wchar_t>(value));
        } else {
            // An unknown name keeps its ampersand, and the characters after it are then copied as
            // normal text.
            out.push_back(c);
            ++i;
            continue;
        }
        // Continues behind the semicolon. A numeric reference to zero or beyond U+10FFFF has added
        // nothing and so disappears.
        i = semi + 1;
    }
    return out;
}

std::size_t ParseDigitsBounded(std::wstring_view text, std::size_t pos, std::int64_t limit,
                               std::int64_t& value) {
    value = 0;
    std::size_t n = 0;
    while (pos + n < text.size() && IsDigit(text[pos + n])) {
        int d = text[pos + n] - L'0';
        // Tests before multiplying, so value cannot overflow. With limit 100 and "105", value is
        // 10 at the last digit, above (100 - 5) / 10 = 9, and becomes 100. Further digits are
        // still consumed and counted.
        if (value > (limit - d) / 10)
            value = limit;
        else
            value = value * 10 + d;
        ++n;
    }
    return n;
}

}  // namespace fin
