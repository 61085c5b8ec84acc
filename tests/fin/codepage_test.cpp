/*
 * Checks how bytes of unknown encoding become wide text and which encoding name is reported.
 * DecodeText weighs a forced label, the bytes themselves, a label from the file's header and the
 * system code page, which follows the language variables. The tests therefore pin those variables
 * with ScopedLang, which changes the environment of the whole process. The lower-level label,
 * UTF-16 and code page functions are tested on their own at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fin/codepage.h"

namespace fin {
namespace {

// Fixes the language that the system code page follows, for one test.
class ScopedLang {
public:
    // LC_ALL and LC_CTYPE take precedence over LANG, so all three are removed before LANG is set.
    // A null lang leaves all three unset.
    explicit ScopedLang(const char* lang) {
        for (const char* n : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(n);
            // The value is copied because the pointer from getenv may not survive the change
            // below. An unset variable is kept apart from an empty one, so it can be unset again.
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(n);
        }
        if (lang) setenv("LANG", lang, 1);
    }
    // Nested objects are destroyed in reverse order, so an inner one first restores the language
    // that the outer one had set.
    ~ScopedLang() {
        for (auto& [n, v] : saved_) v ? setenv(n.c_str(), v->c_str(), 1) : unsetenv(n.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct DecodeCase {
    // Rows with zero bytes give std::string an explicit length, since a plain literal would stop
    // at the first zero.
    std::string bytes;
    const wchar_t* forced;
    const wchar_t* header;
    std::wstring text;
    const wchar_t* name;
};

// A usable forced label comes first: forced "utf-8" even keeps the BOM as U+FEFF. Then come a BOM,
// valid multibyte UTF-8, the header and the system page. So "caf\xC3\xA9" is UTF-8 despite a 1252
// header, while "caf\xE9" under a UTF-8 header falls to windows-1252. An odd last byte of UTF-16
// is dropped.
TEST(Codepage, DecisionOrderAndNames) {
    ScopedLang lang("en_US.UTF-8");  // system code page 1252
    const DecodeCase cases[] = {
        {"\xEF\xBB\xBF"
         "A",
         L"", L"", L"A", L"UTF-8 (BOM)"},
        {"\xEF\xBB\xBF", L"", L"", L"", L"UTF-8 (BOM)"},
        {"\xEF\xBB\xBF"
         "A",
         L"utf-8", L"",
         L"\uFEFF"
         L"A",
         L"UTF-8"},
        {std::string("\xFF\xFE"
                     "A\0B",
                     5),
         L"", L"", L"A", L"UTF-16LE (BOM)"},
        {std::string("\xFE\xFF\0A", 4), L"", L"", L"A", L"UTF-16BE (BOM)"},
        {std::string("A\0B\0", 4), L"UTF-16", L"", L"AB", L"UTF-16LE"},
        {"caf\xC3\xA9", L"", L"1252", L"caf\u00e9", L"UTF-8"},
        {"caf\xE9", L"", L"1252", L"caf\u00e9", L"windows-1252"},
        {"caf\xE9", L"", L"UTF-8", L"caf\u00e9", L"windows-1252"},
        {"caf\xE9", L"", L"UNICODE", L"caf\u00e9", L"windows-1252"},
        {"\xC0\xAF", L"", L"", L"\u00c0\u00af", L"windows-1252"},
        {"AB", L"", L"UTF-8", L"AB", L"windows-1252"},
        {"AB", L"", L"", L"AB", L"US-ASCII"},
        {"AB", L"nonsense", L"", L"AB", L"US-ASCII"},
        {"AB", L"windows-1251", L"", L"AB", L"windows-1251"},
        {std::string("A\0B\0", 4), L"utf-16le", L"", std::wstring(L"A\0B\0", 4), L"US-ASCII"},
        {"", L"", L"", L"", L"US-ASCII"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", L"", L"CP1251", L"\u041f\u0440\u0438\u0432\u0435\u0442",
         L"windows-1251"},
        {"\xF0\xD2\xC9", L"", L"KOI8-R", L"\u041f\u0440\u0438", L"KOI8-R"},
        {"\xE9t\xE9", L"", L"ISO-8859-1", L"\u00e9t\u00e9", L"Latin-1"},
    };
    int inPlace = 0;
    for (const DecodeCase& c : cases) {
        std::wstring name;
        EXPECT_EQ(DecodeText(c.bytes, c.forced, c.header, &name), c.text) << c.name;
        EXPECT_EQ(name, c.name);
        // Where the bytes are the text already, they say so with the same text and name.
        std::size_t offset = 99;
        std::wstring sameName;
        if (!DecodesAsUtf8(c.bytes, c.forced, c.header, offset, &sameName)) continue;
        ++inPlace;
        // The offset skips a BOM that is not part of the text: for the first row the text starts
        // at byte 3.
        EXPECT_EQ(Utf8ToWide(std::string_view(c.bytes).substr(offset)), c.text) << c.name;
        EXPECT_EQ(sameName, c.name);
    }
    // Two of the ten are "AB" rows reported under a windows code page name: plain ASCII bytes need
    // no conversion there either.
    EXPECT_EQ(inPlace, 10);  // the UTF-8 and ASCII rows
}

// A number that no converter supports is passed over, whether it comes from the header or is
// forced, and the next step decides.
TEST(Codepage, UnconvertibleLabelsFallThroughInsteadOfGivingEmptyText) {
    ScopedLang lang("en_US.UTF-8");
    std::wstring name;
    EXPECT_EQ(DecodeText("caf\xE9", L"", L"99999", &name), L"caf\u00e9");
    EXPECT_EQ(name, L"windows-1252");
    EXPECT_EQ(DecodeText("abc", L"", L"4242", &name), L"abc");
    EXPECT_EQ(name, L"US-ASCII");
    EXPECT_EQ(DecodeText("abc", L"12345", L"", &name), L"abc");
    EXPECT_EQ(name, L"US-ASCII");
}

// The region counts as well as the language: zh_CN gives 936 and zh_TW gives 950. Unset and "C"
// both give 1252.
TEST(Codepage, SystemCodePageFollowsTheLanguage) {
    struct {
        const char* lang;
        int cp;
    } cases[] = {
        {"ru_RU.UTF-8", 1251}, {"ja_JP.UTF-8", 932},  {"zh_CN.UTF-8", 936}, {"zh_TW.UTF-8", 950},
        {"ko_KR", 949},        {"pl_PL", 1250},       {"el_GR", 1253},      {"tr_TR", 1254},
        {"he_IL", 1255},       {"ar_EG", 1256},       {"lt_LT", 1257},      {"vi_VN", 1258},
        {"th_TH", 874},        {"de_DE.UTF-8", 1252}, {nullptr, 1252},      {"C", 1252},
    };
    for (const auto& c : cases) {
        ScopedLang lang(c.lang);
        EXPECT_EQ(SystemCodePage(), c.cp) << (c.lang ? c.lang : "(unset)");
    }
    ScopedLang ru("ru_RU.UTF-8");
    std::wstring name;
    EXPECT_EQ(DecodeText("\xCF\xF0\xE8", L"", L"", &name), L"\u041f\u0440\u0438");
    EXPECT_EQ(name, L"windows-1251");
    // A lone lead byte is no Shift-JIS text: U+FFFD there, so Latin-1 decides.
    ScopedLang ja("ja_JP.UTF-8");
    // Latin-1 maps each byte to the code point of the same value, so 0x81 becomes U+0081.
    EXPECT_EQ(DecodeText("a\x81", L"", L"", &name), L"a\u0081");
    EXPECT_EQ(name, L"Latin-1");
}

// Case and outer spaces do not matter, and a number may stand alone or follow "CP" or "Windows-".
// Unknown labels give 0, and a number too large for an int is held at 0x7FFFFFFF.
TEST(Codepage, LabelTable) {
    struct {
        const wchar_t* label;
        int cp;
    } cases[] = {
        {L"Windows-1251", 1251},
        {L"CP1251", 1251},
        {L" 1251 ", 1251},
        {L"x-sjis", 932},
        {L"UTF-8", 65001},
        {L"unicode", 1200},
        {L"utf-16le", 0},
        {L"ISO-8859-1", 28591},
        {L"KOI8-R", 20866},
        {L"big5", 950},
        {L"NONE", 0},
        {L"", 0},
        {L"99999999999999999999", 0x7FFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePageFromName(c.label), c.cp) << c.label;
    EXPECT_EQ(CodePageName(1252), L"windows-1252");
    EXPECT_EQ(CodePageName(932), L"windows-932");
    EXPECT_EQ(CodePageName(28591), L"Latin-1");
}

TEST(Codepage, Utf16AndMultibytePages) {
    // The bytes are read low byte first as D83D DE00, a surrogate pair that joins into one
    // character. In the next check D800 has no partner, so it becomes U+FFFD and the "A" after it
    // is kept.
    EXPECT_EQ(DecodeUtf16(std::string("\x3D\xD8\x00\xDE", 4), false, 0), L"\U0001F600");
    EXPECT_EQ(DecodeUtf16(std::string("\x00\xD8"
                                      "A\0",
                                      4),
                          false, 0),
              L"\uFFFDA");
    EXPECT_EQ(BytesToWide("\x93\xfa\x96\x7b", 932), L"\u65e5\u672c");
    EXPECT_EQ(BytesToWide("abc", 4242), L"");
    // With true the check is strict: it refuses the overlong form C0 AF and also plain ASCII,
    // which gives no evidence of UTF-8.
    EXPECT_TRUE(IsUtf8("\xC0\xAF", false));
    EXPECT_FALSE(IsUtf8("\xC0\xAF", true));
    EXPECT_FALSE(IsUtf8("plain", true));
}

}  // namespace
}  // namespace fin
