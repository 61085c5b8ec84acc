#include <gtest/gtest.h>

#include "locale/language_file.h"
#include "locale_test_support.h"
#include "platform/utf.h"

namespace locale {
namespace {

using locale_test::kData;

// The texts that every encoding of the fixture gives.
const TextMap kFixtureTexts = {
    {L"APP_LANGUAGE", L"Testisch"},
    {L"IDC_START", L"St\u00e4rt \u2713"},
    {L"IDC_OPTIONS", L" \u00d6ptionen"},  // key trimmed, text kept as it stands
    {L"K4M_EXPORT_DONE", L"%d Buchungen \u2192 %s"},
    {L"K4M_SKIPPED", L"%s Dateien \u00fcbersprungen"},
    {L"MENU_FILE", L"second"},  // the later line wins
    {L"ERR_NODEST", L""},
    {L"MENU_HELP", L"Hilfe\r\nZeile"},  // \r and \n sequences
    {L"NAME", L"a\\\nb"},               // doubled backslash: one backslash and a break
    {L"IMG_PROP", L"a\rb"},             // a CR not before LF stays
    {L"PATH", L"emoji \U0001F600"},     // a surrogate pair in the UTF-16 files; no final LF
};

class EncodingTest : public testing::TestWithParam<const char*> {};

TEST_P(EncodingTest, EveryEncodingGivesTheSameTexts) {
    TextMap texts;
    ASSERT_TRUE(ReadLanguageFile(platform::Utf8ToWide(kData + "/encodings/" + GetParam()), texts));
    EXPECT_EQ(texts, kFixtureTexts);
}

INSTANTIATE_TEST_SUITE_P(LanguageFile, EncodingTest,
                         testing::Values("utf8_bom.lan", "utf16le_bom.lan", "utf16be_bom.lan",
                                         "utf16le_nobom.lan"));

TEST(LanguageFile, Utf8WithoutMarkIsReadAsUtf16AndComesOutGarbled) {
    TextMap texts;
    ASSERT_TRUE(ReadLanguageFile(platform::Utf8ToWide(kData + "/encodings/utf8_nobom.lan"), texts));
    EXPECT_EQ(texts.count(L"IDC_START"), 0u);
    EXPECT_EQ(texts.count(L"APP_LANGUAGE"), 0u);
}

TEST(LanguageFile, MissingOrUnreadableFileGivesAnEmptyTable) {
    TextMap texts{{L"stale", L"x"}};
    EXPECT_FALSE(ReadLanguageFile(platform::Utf8ToWide(kData + "/encodings/missing.lan"), texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(ReadLanguageFile(platform::Utf8ToWide(kData + "/encodings"), texts));  // a folder
    EXPECT_TRUE(texts.empty());
}

TEST(LanguageFile, DecodesByByteOrderMark) {
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"\xEF\xBB\xBFK=\xC3\xA9", L"K=\u00e9"},
        {std::string("\xFE\xFF\0K\0=", 6), L"K="},
        {std::string("\xFF\xFEK\0=\0", 6), L"K="},
        {std::string("K\0=\0", 4), L"K="},
        {"", L""},
        {"\xEF", L""},                              // shorter than a mark: UTF-16LE, odd byte dropped
        {std::string("K\0\0\xD8", 4), L"K\uFFFD"},  // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLanguageFile(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

TEST(LanguageFile, LineRules) {
    const struct {
        const wchar_t* text;
        TextMap expected;
    } cases[] = {
        {L"A=1\r\nB=2\nC=3", {{L"A", L"1"}, {L"B", L"2"}, {L"C", L"3"}}},
        {L"=x\nnothing\n\n\r\n", {}},
        {L" \tKEY \t=  v ", {{L"KEY", L"  v "}}},
        {L"K=a=b", {{L"K", L"a=b"}}},            // only the first "=" splits
        {L"K=\\r\\n\\t", {{L"K", L"\r\n\\t"}}},  // no other escapes
        {L"K=x\r\r\n", {{L"K", L"x\r"}}},        // one CR dropped before LF
        {L"K=1\nK=2\nK=", {{L"K", L""}}},
        {L"# comment=no\n", {{L"# comment", L"no"}}},  // no comment lines
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLanguageText(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace
}  // namespace locale
