/*
 * Converts between wide text, with one code point in each wchar_t, and UTF-8 or UTF-16. The
 * functions share no state and report no errors: input that is not valid turns into U+FFFD, so the
 * results are well-formed. AppendUtf8 encodes one code point for WideToUtf8, and IsValidUtf8 runs
 * both UTF-8 directions and compares.
 */
#include "platform/utf.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Surrogates D800 to DFFF belong to UTF-16 pairs and are not characters; a negative wchar_t
// becomes a huge char32_t and fails the upper bound.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The lead byte's high bits tell the length and each later byte carries six bits: U+20AC gives E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) AppendUtf8(out, static_cast<char32_t>(w));
    return out;
}

std::wstring Utf8ToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int len;
        char32_t c;
        // Narrowed ranges refuse overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4).
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so one byte
            // is consumed.
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < len; ++k, ++j) {
            unsigned char lower = (k == 1) ? lo : 0x80, upper = (k == 1) ? hi : 0xBF;
            if (j >= n || p[j] < lower || p[j] > upper) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[j] & 0x3F);
        }
        if (!ok) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            // p[j] is the byte that did not fit and is looked at again as a start: E2 82 41 gives
            // U+FFFD and then "A". As j is at least i + 1, the loop still advances.
            i = j;  // maximal subpart: skip the valid prefix only
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i = j;
    }
    return out;
}

// The round trip yields well-formed bytes, so equality holds only for well-formed input; a genuine
// U+FFFD comes back as the same three bytes.
bool IsValidUtf8(std::string_view bytes) { return WideToUtf8(Utf8ToWide(bytes)) == bytes; }

std::u16string WideToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c)) c = kReplacement;
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // The 20 bits left after the subtraction split ten and ten: U+1F600 leaves F600 and
            // gives D83D DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view units) {
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        // i + 1 is tested before units[i + 1] is read, so a high surrogate at the very end falls
        // through to U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            out.push_back(static_cast<wchar_t>(c));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

}  // namespace platform
