/*
 * Checks the road from argv to a conversion: the arguments are joined to one text, the text is
 * split at blanks into tokens, and the tokens become a map from switch to values. A table drives
 * the parser and compares the map, the token count and the two questions a caller asks, usage or
 * conversion. Further tests cover lookups, number reading, the usage text, whose examples go back
 * through the parser, and small text helpers.
 */
#include "app/command_line_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_routines.h"

namespace app {
namespace {

using Values = std::vector<std::wstring>;
using Map = std::map<std::wstring, Values, std::less<>>;

struct ParseCase {
    const char* name;
    std::wstring line;
    // Counts the pieces of the split text, not the switches: empty pieces and loose words count
    // too, and a line without a blank gives 0.
    int tokens;
    Map switches;
    // True for -help, ? or an unknown switch, but only once there are tokens: a lone -help gives
    // none and stays false.
    bool usage;
    // Needs both -in and -out, and no wish for usage.
    bool conversion;
};

// Values keep their quotes. A quoted run is put together again from its pieces with one blank
// between them, so two blanks inside a path come back as one. In -w 100 -w 200 300 the second -w
// adds to the first one's list, but the value straight after it, 200, is lost and 300 is kept.
const ParseCase kParseCases[] = {
    {"UsageExampleLine",
     L"ostrilla -in \"c:\\in\\file.jpg\" -out \"d:\\results\" -w 1024 -h 768 -aspect -notSmaller",
     11,
     {{L"-in", {L"\"c:\\in\\file.jpg\""}},
      {L"-out", {L"\"d:\\results\""}},
      {L"-w", {L"1024"}},
      {L"-h", {L"768"}},
      {L"-aspect", {}},
      {L"-notSmaller", {}}},
     false,
     true},
    {"QuotedPathWithBlanksInTheMiddle",
     L"-in \"/home/a  b/c d.jpg\" -out /tmp",
     4,
     {{L"-in", {L"\"/home/a b/c d.jpg\""}}, {L"-out", {L"/tmp"}}},
     false,
     true},
    {"QuotedPathLast",
     L"-out x -in \"/a b/c.jpg\"",
     4,
     {{L"-out", {L"x"}}, {L"-in", {L"\"/a b/c.jpg\""}}},
     false,
     true},
    {"UnclosedQuoteRunsToTheEnd", L"-in \"/a b/c.jpg", 2, {{L"-in", {L"\"/a b/c.jpg"}}}, false, false},
    {"LoneQuoteOpensARun", L"-in \" a b\"", 2, {{L"-in", {L"\" a b\""}}}, false, false},
    {"RepeatedSwitchFirstWins", L"-w 100 -w 200 300", 5, {{L"-w", {L"100", L"300"}}}, false, false},
    {"SwitchWithoutValue", L"-w -h 50", 3, {{L"-w", {}}, {L"-h", {L"50"}}}, false, false},
    {"NegativeNumberIsAValue", L"-w -5", 2, {{L"-w", {L"-5"}}}, false, false},
    {"LooseTokensBeforeFirstSwitchAreDropped", L"a b -w 1", 4, {{L"-w", {L"1"}}}, false, false},
    {"DoubleBlankGivesEmptyToken", L"-w  100", 3, {{L"-w", {L"100"}}}, false, false},
    {"SingleWordGivesNoTokens", L"-help", 0, {}, false, false},
    {"QuotedPathWithoutBlank", L"\"/tmp/a.ofx\"", 0, {}, false, false},
    {"QuotedPathWithBlankStartsQuietly", L"\"/tmp/my statements/a.ofx\"", 1, {}, false, false},
    {"HelpWithOtherTokens", L"-help me", 2, {{L"-help", {L"me"}}}, true, false},
    {"HelpBlocksConversion",
     L"-in a -out b -help",
     5,
     {{L"-in", {L"a"}}, {L"-out", {L"b"}}, {L"-help", {}}},
     true,
     false},
    {"QuestionMarkIsNoSwitch", L"? x", 2, {}, true, false},
    {"UnknownSwitch", L"-W 100", 2, {{L"-W", {L"100"}}}, true, false},
    {"OnlyInIsNoConversion", L"-in a.jpg x", 3, {{L"-in", {L"a.jpg", L"x"}}}, false, false},
    {"TrailingBlank", L"-aspect ", 2, {{L"-aspect", {}}}, false, false},
    {"TabsAreTrimmedFromPieces", L"-w\t 7\t", 2, {{L"-w", {L"7"}}}, false, false},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, TokensMapAndRoad) {
    const ParseCase& c = GetParam();
    CommandLineArgs args;
    // Parse returns the number of distinct switches, so -w 100 -w 200 300 gives 1 although it has
    // 5 tokens.
    EXPECT_EQ(args.Parse(c.line), static_cast<int>(c.switches.size()));
    EXPECT_EQ(args.TokenCount(), c.tokens);
    EXPECT_EQ(args.Switches(), c.switches);
    EXPECT_EQ(args.WantsUsage(), c.usage);
    EXPECT_EQ(args.WantsConversion(), c.conversion);
}

// The row's name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineArgsTest, ParseEmptiesTheMapFirst) {
    CommandLineArgs args;
    args.Parse(L"-w 1 -h 2");
    EXPECT_EQ(args.Parse(L"-aspect x"), 1);
    EXPECT_FALSE(args.HasSwitch(L"-w"));
    EXPECT_EQ(args.TokenCount(), 2);
    // One word without a blank gives no tokens, yet the results of the line before are still
    // cleared.
    args.Parse(L"nothing");
    EXPECT_EQ(args.TokenCount(), 0);
    EXPECT_TRUE(args.Switches().empty());
}

TEST(CommandLineArgsTest, Lookups) {
    CommandLineArgs args;
    args.Parse(L"-w 100 200 -aspect");
    EXPECT_EQ(args.GetValueCount(L"-w"), 2);
    EXPECT_EQ(args.GetValueCount(L"-aspect"), 0);
    // -1 means that the switch is absent, 0 that it is there without values.
    EXPECT_EQ(args.GetValueCount(L"-h"), -1);
    EXPECT_EQ(args.GetValue(L"-w", 1), L"200");
    EXPECT_THROW(args.GetValue(L"-w", 2), CommandLineArgs::MissingValue);
    EXPECT_THROW(args.GetValue(L"-h", 0), CommandLineArgs::MissingValue);
    // The fallback serves both cases: a switch without a value at that index and a switch that was
    // not given.
    EXPECT_EQ(args.GetValueOr(L"-aspect", 0, L"x"), L"x");
    EXPECT_EQ(args.GetValueOr(L"-interpolation", 0, L"5"), L"5");
    EXPECT_EQ(args.GetValueOr(L"-w", 0, L"0"), L"100");
}

// A dash must be followed by something that is not a digit. That is what lets -w -5 take -5 as a
// value instead of opening a switch.
TEST(CommandLineArgsTest, IsSwitch) {
    EXPECT_TRUE(CommandLineArgs::IsSwitch(L"-w"));
    EXPECT_TRUE(CommandLineArgs::IsSwitch(L"--"));
    EXPECT_FALSE(CommandLineArgs::IsSwitch(L"-"));
    EXPECT_FALSE(CommandLineArgs::IsSwitch(L"-5"));
    EXPECT_FALSE(CommandLineArgs::IsSwitch(L"?"));
    EXPECT_FALSE(CommandLineArgs::IsSwitch(L""));
    EXPECT_FALSE(CommandLineArgs::IsSwitch(L"w-"));
}

// Reading skips blanks, takes an optional sign and then digits up to the first other character,
// and gives 0 when no digit is found there. Values that are too large stop at the 32-bit limits. A
// quoted number gives 0, so quotes must come off before this call.
TEST(CommandLineArgsTest, Numbers) {
    const struct {
        std::wstring text;
        // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int
        // before the minus is applied.
        std::int32_t value;
    } cases[] = {
        {L"1024", 1024},
        {L"  -12", -12},
        {L"+7", 7},
        {L"12px", 12},
        {L"px12", 0},
        {L"", 0},
        {L"-", 0},
        {L"\"800\"", 0},
        {L"99999999999", 2147483647},
        {L"-99999999999", -2147483647 - 1},
        {L"-2147483648", -2147483647 - 1},
        {L"\t3 4", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandLineNumber(c.text), c.value) << testing::PrintToString(c.text);
}

TEST(CommandLineArgsTest, UsageText) {
    const std::wstring text = FormatUsageText(L"ostrilla");
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t crlf; (crlf = text.find(L"\r\n", start)) != std::wstring::npos; start = crlf + 2)
        lines.push_back(text.substr(start, crlf - start));
    // The last line has no CRLF behind it, so the loop leaves it over.
    lines.push_back(text.substr(start));
    // Ends the test on a wrong count, as the fixed indexes below could read past the end.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], L"Usage of command line converter:");
    EXPECT_EQ(lines[1], L"ostrilla -in \"inputFile\" -out \"outputFolder\" [options]");
    EXPECT_EQ(lines[5], L"-outformat [jpeg|gif|bmp|png|pcx|tif|tga]:\tformat of output image");
    EXPECT_EQ(lines[19], L"-------------");
    EXPECT_EQ(
        lines[23],
        L"3) ostrilla -in \"c:\\in\\file.jpg\" -out \"d:\\results\" -aspect -w 800 -h 600 -cw 800 -ch 600 "
        L"-cc #FFFFFF");
    EXPECT_EQ(text.find(L'\n', text.size() - 2), std::wstring::npos);
    EXPECT_EQ(text.find(L"%s"), std::wstring::npos);

    // The examples use known switches only, and the first one converts.
    for (std::size_t i = 21; i < 24; ++i) {
        CommandLineArgs args;
        // The number and program name, as in 3) ostrilla, stand before the first switch and are
        // dropped like other loose tokens, so the line can go in unchanged.
        args.Parse(lines[i]);
        EXPECT_FALSE(args.WantsUsage()) << testing::PrintToString(lines[i]);
        EXPECT_TRUE(args.WantsConversion());
    }
}

// The program name is left out. A single argument that is no switch is quoted even without a
// blank, while among several only those with a blank are. Byte 0xff is not valid UTF-8 and comes
// out as 0xdcff, which keeps its value in the text.
TEST(CommandLineArgsTest, CommandLineTextFromArgv) {
    const struct {
        std::vector<const char*> argv;
        std::wstring text;
    } cases[] = {
        {{"ostrilla"}, L""},
        {{"ostrilla", "/tmp/a.ofx"}, L"\"/tmp/a.ofx\""},
        {{"ostrilla", "/tmp/my files/a.ofx"}, L"\"/tmp/my files/a.ofx\""},
        {{"ostrilla", "-help"}, L"-help"},
        {{"ostrilla", "-in", "/a b/c.jpg", "-out", "/d"}, L"-in \"/a b/c.jpg\" -out /d"},
        {{"ostrilla", "a.ofx", "b.ofx"}, L"a.ofx b.ofx"},
        {{"ostrilla", "/tmp/\xff.ofx"}, L"\"/tmp/\xdcff.ofx\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineText(static_cast<int>(c.argv.size()), c.argv.data()), c.text) << c.argv.size();
}

// At most one quote goes from each end, even if the other end has none. Blanks are trimmed after
// that, so those just inside the quotes go too.
TEST(ShellRoutinesTest, StripQuotesAndTrim) {
    const struct {
        std::wstring in, out;
    } cases[] = {
        {L"\" /a b/c \"", L"/a b/c"}, {L"\"/a", L"/a"}, {L"/a\"", L"/a"}, {L"\"", L""},
        {L"\"\"x\"\"", L"\"x\""},     {L"  x  ", L"x"}, {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripQuotesAndTrim(c.in), c.out);
}

// Two digits make one byte and a last odd digit is dropped. A character that is no hex digit
// counts as 0, so zz1g gives 0x00 and 0x10 instead of an error.
TEST(ShellRoutinesTest, ParseHexBytes) {
    EXPECT_EQ(ParseHexBytes(L"FF0080"), (std::vector<std::uint8_t>{0xFF, 0x00, 0x80}));
    EXPECT_EQ(ParseHexBytes(L"aBc"), (std::vector<std::uint8_t>{0xAB}));
    EXPECT_TRUE(ParseHexBytes(L"").empty());
    EXPECT_TRUE(ParseHexBytes(L"f").empty());
    EXPECT_EQ(ParseHexBytes(L"zz1g"), (std::vector<std::uint8_t>{0x00, 0x10}));
    EXPECT_GE(GetProcessorCount(), 1u);
}

}  // namespace
}  // namespace app
