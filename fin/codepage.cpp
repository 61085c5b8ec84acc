/*
 * Converts text between bytes and wide strings and decides which encoding unknown bytes are in.
 * DecodeText tries its sources in a fixed order: the caller's label, byte-order marks, strict
 * UTF-8, the header's label, then the system's code page or Latin-1. DecodesAsUtf8 walks the same
 * order without decoding, to tell whether the bytes can be used directly as UTF-8, so a change to
 * one has to be made in the other. Single-byte code pages go through tables built once with ICU
 * and shared by all threads under a mutex; multi-byte ones open an ICU converter for each call.
 */
#include "fin/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "fin/text.h"
#include "platform/ascii.h"
#include "platform/huge_pages.h"
#include "platform/utf.h"

namespace fin {
namespace {

// Also the mark of "not decodable" in the byte tables, which ReverseTable and HasReplacement look
// for.
constexpr wchar_t kReplacement = 0xFFFD;

// ICU names for a Windows code page, tried in order.
std::vector<std::string> ConverterNames(int cp) {
    switch (cp) {
        case 65001: return {"UTF-8"};
        case 20127: return {"US-ASCII"};
        case 20866: return {"KOI8-R"};
        case 21866: return {"KOI8-U"};
        case 28605: return {"ISO-8859-15"};
        case 932: return {"windows-932", "Shift_JIS"};
        case 936: return {"windows-936", "GBK"};
        case 949: return {"windows-949"};
        case 950: return {"windows-950", "Big5"};
        default: break;
    }
    // The last digit is the part of the standard: 28595 gives ISO-8859-5.
    if (cp >= 28591 && cp <= 28599) return {"ISO-8859-" + std::to_string(cp - 28590)};
    // A page unknown under the first prefix may be known under another, as 866 is under ibm-866.
    return {"windows-" + std::to_string(cp), "ibm-" + std::to_string(cp), "cp" + std::to_string(cp)};
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Bytes that a code page cannot decode become U+FFFD (ICU's own substitute
// can be U+001A, which would hide the failure from the decision order).
void ToReplacementChar(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
    static const UChar kFFFD = 0xFFFD;
    *err = U_ZERO_ERROR;
    // The error had to be cleared first: this helper does nothing when err already holds a
    // failure, and ICU would stop the conversion.
    ucnv_cbToUWriteUChars(args, &kFFFD, 1, 0, err);
}

Converter OpenConverter(int cp) {
    // The two UTF-16 numbers are turned away because DecodeUtf16 handles them without ICU.
    if (cp <= 0 || cp == 1200 || cp == 1201) return nullptr;
    for (const std::string& name : ConverterNames(cp)) {
        UErrorCode err = U_ZERO_ERROR;
        UConverter* c = ucnv_open(name.c_str(), &err);
        if (U_SUCCESS(err) && c) {
            ucnv_setToUCallBack(c, ToReplacementChar, nullptr, nullptr, nullptr, &err);
            return Converter(c);
        }
    }
    return nullptr;
}

// A single-byte code page decodes through a 256-entry table made once, which
// keeps large files linear and cheap.
using ByteTable = std::array<wchar_t, 256>;

// Null means that the page is unknown or not single-byte, and that answer is cached too, so ICU is
// asked once for each number. Entries are not erased, so callers may keep using the pointer after
// the lock is released.
const ByteTable* SingleByteTable(int cp) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<ByteTable>> cache;
    // Held while the table is built as well, so two threads cannot build the same one.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(cp);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<ByteTable> table;
    Converter conv = OpenConverter(cp);
    if (conv && ucnv_getMaxCharSize(conv.get()) == 1) {
        table = std::make_unique<ByteTable>();
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            UChar out[4];
            UErrorCode err = U_ZERO_ERROR;
            ucnv_reset(conv.get());
            // Each byte is converted alone. A failure, or anything but exactly one UTF-16 unit, is
            // stored as U+FFFD.
            int32_t n = ucnv_toUChars(conv.get(), out, 4, &in, 1, &err);
            (*table)[b] = (U_SUCCESS(err) && n == 1) ? static_cast<wchar_t>(out[0]) : kReplacement;
        }
    }
    // Taken before the move below empties table; the array itself stays where it is on the heap.
    const ByteTable* result = table.get();
    cache.emplace(cp, std::move(table));
    return result;
}

// The reverse of a single-byte table: character -> byte, for exact encoding.
const std::map<wchar_t, unsigned char>* ReverseTable(int cp) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<std::map<wchar_t, unsigned char>>> cache;
    // Fetched before this function takes its own lock, so the two mutexes are never held together.
    const ByteTable* forward = SingleByteTable(cp);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(cp);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<std::map<wchar_t, unsigned char>> reverse;
    if (forward) {
        reverse = std::make_unique<std::map<wchar_t, unsigned char>>();
        // Counts down so that, when two bytes decode to the same character, the lower byte is
        // written last and wins. Undecodable bytes get no entry.
        for (int b = 255; b >= 0; --b)
            if ((*forward)[b] != kReplacement) (*reverse)[(*forward)[b]] = static_cast<unsigned char>(b);
    }
    auto* result = reverse.get();
    cache.emplace(cp, std::move(reverse));
    return result;
}

std::wstring DecodeWithConverter(std::string_view bytes, UConverter* conv) {
    std::wstring out;
    out.reserve(bytes.size());
    std::u16string chunk(65536, u'\0');
    const char* src = bytes.data();
    const char* srcEnd = src + bytes.size();
    for (;;) {
        UChar* dst = reinterpret_cast<UChar*>(chunk.data());
        UChar* dstStart = dst;
        UErrorCode err = U_ZERO_ERROR;
        // ICU advances src and dst itself. The flush flag is true on each call because the whole
        // input is already in view, so a cut-off sequence at the end is reported instead of being
        // held back.
        ucnv_toUnicode(conv, &dst, dstStart + chunk.size(), &src, srcEnd, nullptr, true, &err);
        out += platform::Utf16ToWide(
            std::u16string_view(chunk.data(), static_cast<std::size_t>(dst - dstStart)));
        // A full chunk is the normal case for long input: the next round goes on from src. Any
        // other failure throws away what was decoded, and the caller sees empty text.
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(err)) return {};
        break;
    }
    return out;
}

// True needs at least one multi-byte sequence, so plain ASCII and empty input give false; callers
// that accept those also ask AllAscii. Without strict, overlong forms and surrogates pass as long
// as the bit patterns fit.
bool StrictUtf8WithMultibyte(std::string_view bytes, bool strict) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    bool multi = false;
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            // memcpy allows any alignment. The mask holds the top bit of each byte, so the test
            // works in either byte order.
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        unsigned char b = p[i];
        // Reached when the next eight bytes hold a non-ASCII byte further on, or when fewer than
        // eight are left.
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len;
        std::uint32_t v;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            v = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            v = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            v = b & 0x07;
        } else
            return false;
        // A sequence cut off by the end of the input is malformed.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 130, then
            // 8364, which is U+20AC.
            v = (v << 6) | (p[i + k] & 0x3F);
        }
        if (strict) {
            // The smallest value that needs each length, indexed by that length. C0 80 yields 0,
            // below 0x80, and is refused as overlong.
            static const std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (v < kMin[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return false;
        }
        multi = true;
        i += len;
    }
    return multi;
}

bool AllAscii(std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

bool HasReplacement(const std::wstring& text) { return text.find(kReplacement) != std::wstring::npos; }

// Decodes a byte-per-character text through a small buffer that stays in the
// cache, so the (four times larger) wide text is written once and never
// zero-filled first.
template <typename Map>
std::wstring DecodeBytewise(std::string_view bytes, Map map) {
    std::wstring out;
    out.reserve(bytes.size());
    // Has to follow reserve, which fixes the buffer; the appends below stay within that capacity,
    // so the address remains valid.
    platform::AdviseHugePages(out.data(), bytes.size() * sizeof(wchar_t));
    constexpr std::size_t kChunk = 4096;
    wchar_t buf[kChunk];
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = std::min(kChunk, bytes.size() - done);
        for (std::size_t i = 0; i < n; ++i) buf[i] = map(p[done + i]);
        out.append(buf, n);
        done += n;
    }
    return out;
}

// Latin-1 bytes equal the first 256 Unicode code points, so this cannot fail.
std::wstring Widen(std::string_view bytes) {
    return DecodeBytewise(bytes, [](unsigned char b) { return static_cast<wchar_t>(b); });
}

std::string LanguageTag() {
    // The POSIX order of precedence; a variable that is set but empty counts as unset.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

}  // namespace

// Returns 0 for a label it does not know. A purely numeric label outside the table is returned as
// a number without a check that ICU can convert it, so callers have to test that.
int CodePageFromName(std::wstring_view label) {
    std::wstring l = ToLower(Trim(label));
    // Longer forms go first: removing "windows" before "windows-" would turn "windows-1251" into
    // "-1251", which fails the digit test.
    for (const wchar_t* strip : {L"windows-", L"windows", L"cp-", L"cp", L"x-"})
        l = ReplaceAll(l, strip, L"");
    l = Trim(l);
    struct Row {
        const wchar_t* label;
        int cp;
    };
    static const Row kTable[] = {
        {L"utf-8", 65001},      {L"utf8", 65001},       {L"65001", 65001},       {L"utf-16", 1200},
        {L"utf16", 1200},       {L"unicode", 1200},     {L"1200", 1200},         {L"utf-16be", 1201},
        {L"1201", 1201},        {L"usascii", 20127},    {L"us-ascii", 20127},    {L"ascii", 20127},
        {L"20127", 20127},      {L"iso-8859-1", 28591}, {L"iso8859-1", 28591},   {L"latin1", 28591},
        {L"latin-1", 28591},    {L"28591", 28591},      {L"iso-8859-2", 28592},  {L"28592", 28592},
        {L"iso-8859-5", 28595}, {L"28595", 28595},      {L"iso-8859-15", 28605}, {L"28605", 28605},
        {L"koi8-r", 20866},     {L"koi8r", 20866},      {L"20866", 20866},       {L"866", 866},
        {L"shift_jis", 932},    {L"shift-jis", 932},    {L"sjis", 932},          {L"932", 932},
        {L"gb2312", 936},       {L"gbk", 936},          {L"936", 936},           {L"big5", 950},
        {L"950", 950},          {L"euc-kr", 949},       {L"949", 949},
    };
    for (const Row& r : kTable)
        if (l == r.label) return r.cp;
    if (l.empty()) return 0;
    for (wchar_t c : l)
        if (!IsDigit(c)) return 0;
    std::int64_t value = 0;
    ParseDigitsBounded(l, 0, 0x7FFFFFFF, value);
    return static_cast<int>(value);
}

std::wstring CodePageName(int codePage) {
    switch (codePage) {
        case 1200: return L"UTF-16LE";
        case 1201: return L"UTF-16BE";
        case 20127: return L"US-ASCII";
        case 20866: return L"KOI8-R";
        case 28591: return L"Latin-1";
        case 65001: return L"UTF-8";
        default: return L"windows-" + Int64ToText(codePage);
    }
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian, std::size_t offset) {
    // Surrogates are kept as they come; pairs are joined into one code point
    // and a lone one becomes U+FFFD.
    std::u16string units;
    // The test keeps the unsigned subtraction from wrapping. An odd last byte is dropped: five
    // bytes give two units.
    if (offset < bytes.size()) units.resize((bytes.size() - offset) / 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        auto a = static_cast<unsigned char>(bytes[offset + 2 * i]);
        auto b = static_cast<unsigned char>(bytes[offset + 2 * i + 1]);
        // The bytes 41 04 are 0x0441 in little-endian order and 0x4104 in big-endian order.
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return platform::Utf16ToWide(units);
}

// Empty text for non-empty bytes is the sign of failure, which DecodeText relies on to try its
// next source.
std::wstring BytesToWide(std::string_view bytes, int codePage) {
    if (bytes.empty()) return {};
    switch (codePage) {
        case 65001: return platform::Utf8ToWide(bytes);
        case 1200: return DecodeUtf16(bytes, false, 0);
        case 1201: return DecodeUtf16(bytes, true, 0);
        case 28591: return Widen(bytes);
        default: break;
    }
    if (const ByteTable* table = SingleByteTable(codePage)) {
        const ByteTable& t = *table;
        return DecodeBytewise(bytes, [&t](unsigned char b) { return t[b]; });
    }
    // Multi-byte pages such as 932 end here. The converter belongs to this call, so no shift state
    // is shared with other calls or threads.
    Converter conv = OpenConverter(codePage);
    if (!conv) return {};
    return DecodeWithConverter(bytes, conv.get());
}

// Returns an empty string when the page has no single-byte table; a character the page lacks
// becomes '?'.
std::string EncodeSingleByte(std::wstring_view text, int codePage) {
    const auto* reverse = ReverseTable(codePage);
    if (!reverse) return {};
    // Which ASCII characters the code page keeps as they are, looked up once.
    bool asciiKept[0x80];
    for (wchar_t c = 0; c < 0x80; ++c) asciiKept[c] = reverse->count(c) != 0;
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // wchar_t is signed on some platforms, so the lower bound protects the array index.
        if (c >= 0 && c < 0x80 && asciiKept[c]) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        auto it = reverse->find(c);
        out.push_back(it == reverse->end() ? '?' : static_cast<char>(it->second));
    }
    return out;
}

bool CodePageAvailable(int codePage) {
    if (codePage == 65001 || codePage == 1200 || codePage == 1201 || codePage == 28591) return true;
    // The converter is opened just for the test and closed again at the end of the expression.
    return OpenConverter(codePage) != nullptr;
}

std::wstring Utf8ToWide(std::string_view bytes) { return platform::Utf8ToWide(bytes); }

std::string WideToUtf8(std::wstring_view text) { return platform::WideToUtf8(text); }

// Plain ASCII gives false here, as in the helper: the question is whether the bytes show
// themselves to be UTF-8.
bool IsUtf8(std::string_view bytes, bool strict) { return StrictUtf8WithMultibyte(bytes, strict); }

int SystemCodePage() {
    std::string tag = LanguageTag();
    // "ru_RU.UTF-8" is cut to "ru" and gives 1251. The charset part is ignored, because DecodeText
    // asks for this page after strict UTF-8 has already failed.
    const std::string lang = platform::AsciiLower(std::string_view(tag).substr(0, tag.find_first_of("_.@")));
    std::string country;
    if (auto us = tag.find('_'); us != std::string::npos) country = tag.substr(us + 1, 2);
    struct Row {
        const char* lang;
        int cp;
    };
    static const Row kRows[] = {
        {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251}, {"ja", 932},
        {"ko", 949},  {"pl", 1250}, {"cs", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
        {"ro", 1250}, {"el", 1253}, {"tr", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
        {"lt", 1257}, {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874},
    };
    // Chinese alone needs the country: Traditional script pages for TW, HK and MO, the Simplified
    // one otherwise.
    if (lang == "zh") return (country == "TW" || country == "HK" || country == "MO") ? 950 : 936;
    for (const Row& r : kRows)
        if (lang == r.lang) return r.cp;
    return 1252;
}

std::wstring DecodeText(std::string_view bytes, const std::wstring& forcedLabel,
                        const std::wstring& headerLabel, std::wstring* encodingName) {
    // Every return goes through this helper, so the text and the reported name stay together.
    auto done = [&](std::wstring text, std::wstring name) {
        if (encodingName) *encodingName = std::move(name);
        return text;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());

    // 1. The caller's choice. A label we cannot convert is ignored rather than
    // giving empty text for non-empty bytes.
    if (!forcedLabel.empty()) {
        // A label that yields 0 or an unavailable page falls through to the marks below. Empty
        // input skips the availability test, since there is nothing to convert.
        int cp = CodePageFromName(forcedLabel);
        if (cp == 1200) return done(DecodeUtf16(bytes, false, 0), L"UTF-16LE");
        if (cp == 1201) return done(DecodeUtf16(bytes, true, 0), L"UTF-16BE");
        if (cp != 0 && (bytes.empty() || CodePageAvailable(cp)))
            return done(BytesToWide(bytes, cp), CodePageName(cp));
    }
    // 2. Byte-order marks.
    if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return done(platform::Utf8ToWide(bytes.substr(3)), L"UTF-8 (BOM)");
    if (bytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return done(DecodeUtf16(bytes, false, 2), L"UTF-16LE (BOM)");
    if (bytes.size() >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return done(DecodeUtf16(bytes, true, 2), L"UTF-16BE (BOM)");
    // 3. Well-formed UTF-8 with at least one multi-byte sequence.
    if (StrictUtf8WithMultibyte(bytes, true)) return done(platform::Utf8ToWide(bytes), L"UTF-8");
    // 4. The header's label; one we cannot convert falls through.
    if (!headerLabel.empty()) {
        int cp = CodePageFromName(headerLabel);
        // Step 3 has ruled out multi-byte UTF-8, so the bytes are either plain ASCII, which 1252
        // reads the same way, or contradict the label, and 1252 can still read them.
        if (cp == 20127 || cp == 65001) cp = 1252;
        // A UTF-16 label without a byte-order mark is ignored.
        if (cp != 0 && cp != 1200 && cp != 1201) {
            std::wstring text = BytesToWide(bytes, cp);
            // Empty text is a valid result only for empty input, and then the page must still be
            // one that can be converted.
            if (!text.empty() || (bytes.empty() && CodePageAvailable(cp)))
                return done(std::move(text), CodePageName(cp));
        }
    }
    // 5. The system code page when it decodes cleanly, else Latin-1.
    if (!AllAscii(bytes)) {
        int cp = SystemCodePage();
        std::wstring text = BytesToWide(bytes, cp);
        // One U+FFFD is enough to reject the system page; Latin-1 then gives every byte a
        // character.
        if (!text.empty() && !HasReplacement(text)) return done(std::move(text), CodePageName(cp));
        return done(Widen(bytes), L"Latin-1");
    }
    // 6. Plain ASCII, or nothing at all.
    return done(Widen(bytes), L"US-ASCII");
}

namespace {

bool WellFormedUtf8(std::string_view bytes) {
    return AllAscii(bytes) || StrictUtf8WithMultibyte(bytes, true);
}

// The code page decodes every ASCII byte to itself (what BytesToWide does with it).
bool KeepsAscii(int cp) {
    if (cp == 65001 || cp == 28591) return true;
    // A multi-byte page has no table and so gives false, which sends the caller to the full
    // decode.
    const ByteTable* table = SingleByteTable(cp);
    if (!table) return false;
    for (int b = 0; b < 0x80; ++b)
        if ((*table)[b] != static_cast<wchar_t>(b)) return false;
    return true;
}

}  // namespace

// Follows DecodeText's steps; every case it cannot answer cheaply is false
// (the caller then decodes).
bool DecodesAsUtf8(std::string_view bytes, const std::wstring& forcedLabel, const std::wstring& headerLabel,
                   std::size_t& offset, std::wstring* encodingName) {
    // Writes offset and the name only on success; a false result leaves both untouched.
    const auto yes = [&](std::size_t from, std::wstring name) {
        offset = from;
        if (encodingName) *encodingName = std::move(name);
        return true;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!forcedLabel.empty()) {
        const int cp = CodePageFromName(forcedLabel);
        if (cp == 1200 || cp == 1201) return false;
        if (cp != 0 && (bytes.empty() || CodePageAvailable(cp))) {
            // For UTF-8 the bytes must be well formed. For another page they equal their UTF-8
            // form only if all are ASCII and the page maps ASCII to itself.
            const bool same = cp == 65001 ? WellFormedUtf8(bytes) : KeepsAscii(cp) && AllAscii(bytes);
            return same && yes(0, CodePageName(cp));
        }
    }
    if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return WellFormedUtf8(bytes.substr(3)) && yes(3, L"UTF-8 (BOM)");
    // UTF-16 has to be converted, so either mark ends the search.
    if (bytes.size() >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return false;
    if (StrictUtf8WithMultibyte(bytes, true)) return yes(0, L"UTF-8");
    if (!headerLabel.empty()) {
        int cp = CodePageFromName(headerLabel);
        // The same replacement as in DecodeText, so that both report the same name.
        if (cp == 20127 || cp == 65001) cp = 1252;
        if (cp != 0 && cp != 1200 && cp != 1201)
            return !bytes.empty() && KeepsAscii(cp) && AllAscii(bytes) && yes(0, CodePageName(cp));
    }
    // High bytes left at this point would be read through the system page or Latin-1, and neither
    // result matches the raw bytes.
    if (!AllAscii(bytes)) return false;
    return yes(0, L"US-ASCII");
}

}  // namespace fin
