/*
 * Pins down the text helpers with small inputs: trimming, splitting, case folding, number text,
 * HTML escaping and entity decoding. The tests share no state and can run in any order. Where a
 * table drives the checks, the input is printed on failure so that the row can be found.
 */
#include <gtest/gtest.h>

#include "fin/text.h"

namespace fin {
namespace {

TEST(Text, TrimAndQuotes) {
    // No-break spaces and the byte order mark character count as blanks at the ends, besides the
    // ASCII ones.
    EXPECT_EQ(Trim(L"\t\r\n \u00a0\u202f\ufeffx y\ufeff "), L"x y");
    EXPECT_EQ(Trim(L"   "), L"");
    // Quotes come off only as a matching pair, so a lone quote or a mixed pair stays. Blanks
    // outside the quotes go, blanks inside are kept.
    struct {
        const wchar_t* in;
        const wchar_t* out;
    } quotes[] = {
        {L"\"", L"\""}, {L"\"\"", L""},     {L" \"a b\" ", L"a b"},
        {L"'x'", L"x"}, {L"\"x'", L"\"x'"}, {L"\" a \"", L" a "},
    };
    for (const auto& c : quotes) EXPECT_EQ(TrimQuotes(c.in), c.out) << c.in;
}

TEST(Text, WhitespaceAndSplitting) {
    EXPECT_EQ(CollapseWhitespace(L"  a \t\r\n b  c "), L"a b c");
    // A "^" at the start of a line ends a record in QIF, so the field gets a space in front; the
    // line break becomes a space for the same reason of staying on one line.
    EXPECT_EQ(ToQifFieldText(L"^ x\ny"), L" ^ x y");
    // The scan goes left to right and does not reread its output: the first two letters become "b"
    // and the single "a" left over stays.
    EXPECT_EQ(ReplaceAll(L"aaa", L"aa", L"b"), L"ba");
    EXPECT_EQ(ReplaceAll(L"abc", L"", L"x"), L"abc");

    EXPECT_EQ(SplitText(L"a,b,", L','), (std::vector<std::wstring>{L"a", L"b", L""}));
    // Empty text is one empty field here but no line at all for SplitLines, which also drops the
    // empty piece after a final line break.
    EXPECT_EQ(SplitText(L"", L','), (std::vector<std::wstring>{L""}));
    EXPECT_EQ(SplitLines(L"a\r\nb\r\n"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(SplitLines(L"a\rb"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(SplitLines(L"a\n\nb"), (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_TRUE(SplitLines(L"").empty());
}

TEST(Text, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(ToUpper(L"abc\u00e9\u0436"), L"ABC\u00e9\u0436");
    EXPECT_TRUE(EqualsNoCase(L"Stmttrn", L"STMTTRN"));
    EXPECT_FALSE(EqualsNoCase(L"caf\u00c9", L"caf\u00e9"));
    EXPECT_TRUE(ContainsNoCase(L"First Bank", L"BANK"));
    EXPECT_TRUE(ContainsNoCase(L"x", L""));
    EXPECT_TRUE(StartsWithNoCase(L"OFXHEADER:100", L"ofxheader"));
    EXPECT_FALSE(StartsWithNoCase(L"OF", L"OFX"));
}

TEST(Text, IntegersAndBoundedDigits) {
    EXPECT_EQ(Int64ToText(0), L"0");
    EXPECT_EQ(Int64ToText(-42), L"-42");
    EXPECT_EQ(Int64ToText(INT64_MIN), L"-9223372036854775808");
    std::int64_t v = 0;
    EXPECT_EQ(ParseDigitsBounded(L"x123y", 1, 1000, v), 3u);
    EXPECT_EQ(v, 123);
    // The value stops at the upper limit, yet the count still covers the 40 digits, so a caller
    // can step past the whole number.
    EXPECT_EQ(ParseDigitsBounded(std::wstring(40, L'9'), 0, 1'000'000, v), 40u);
    EXPECT_EQ(v, 1'000'000);
}

TEST(Text, HtmlEscaping) {
    EXPECT_EQ(EscapeHtml(L"<a href=\"x\">&'\n\t"), L"&lt;a href=\"x\"&gt;&amp;' \t");
    EXPECT_EQ(EscapeHtmlAttribute(L"\"it's\""), L"&quot;it's&quot;");
}

TEST(Text, DecodeEntities) {
    // A well-formed number that is no usable character, such as 0 or one above 0x10FFFF, is
    // dropped. Unknown names and the overlong 20-digit number stay as they were written.
    struct {
        const wchar_t* in;
        std::wstring out;
    } cases[] = {
        {L"&AMP;", L"&"},
        {L"&nbsp;", L" "},
        {L"&#65;&#x41;&#X41;", L"AAA"},
        {L"&#x1F600;", L"\U0001F600"},
        {L"a&#0;b&#x110000;c&#;d", L"abcd"},
        {L"&copy;", L"&copy;"},
        {L"a & b", L"a & b"},
        {L"&abcdefghij;", L"&abcdefghij;"},
        {L"&lt;tag&gt; &quot;&apos;", L"<tag> \"'"},
        {L"&#9999999;", L""},
        {L"&#99999999999999999999;", L"&#99999999999999999999;"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace fin
