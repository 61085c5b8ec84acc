/*
 * Checks how printf-style conversions are read out of a text, how two texts are compared by them,
 * and how they are filled in from ready strings. The comparison tells whether a translation takes
 * the same arguments in the same order as its source.
 */
#include <gtest/gtest.h>

#include "locale/placeholders.h"

namespace locale {
namespace {

TEST(Placeholders, ListsConversionsInOrder) {
    using List = std::vector<std::wstring>;
    // Width and precision are dropped and the length prefix stays: %5d gives d, %lld gives lld. A
    // star is listed because it takes an argument of its own, and a broken conversion becomes a
    // question mark.
    const struct {
        const wchar_t* text;
        List expected;
    } cases[] = {
        {L"%d transactions exported to:\r\n%s", {L"d", L"s"}},
        {L"no placeholders", {}},
        {L"100%% done", {}},
        {L"%5d %-10s %.2f %ld %lld %hs", {L"d", L"s", L"f", L"ld", L"lld", L"hs"}},
        {L"%*d", {L"*", L"d"}},
        {L"%2$s %1$s", {L"2$s", L"1$s"}},
        {L"trailing %", {L"?"}},
        {L"bad %y", {L"?"}},
        {L"100% sure", {L"s"}},  // "% s" is a conversion to printf as well
    };
    for (const auto& c : cases)
        EXPECT_EQ(Placeholders(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
}

TEST(Placeholders, SameArgumentsInTheSameOrder) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"%d files in %s", L"In %s: %d Dateien", false},
        {L"%d files in %s", L"%d Dateien in %s", true},
        {L"%d", L"%5d", true},
        {L"%d", L"%ld", false},
        {L"%s", L"%s %s", false},
        {L"plain", L"auch 100%% einfach", true},
        {L"plain", L"%n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SamePlaceholders(c.a, c.b), c.same) << testing::PrintToString(std::wstring(c.b));
}

TEST(FormatText, FillsPlaceholdersWithoutPrintf) {
    EXPECT_EQ(FormatText(L"%d transactions exported to:\r\n%s", {L"12", L"/tmp/a.pdf"}),
              L"12 transactions exported to:\r\n/tmp/a.pdf");
    // The x between the two numbers is plain text, since the first conversion ends at d.
    EXPECT_EQ(FormatText(L"[Screen Size] - %dx%d", {L"1920", L"1080"}), L"[Screen Size] - 1920x1080");
    EXPECT_EQ(FormatText(L"100%% of %s", {L"%s%n"}), L"100% of %s%n");  // arguments are not formats
    // A missing argument leaves nothing in its place, and a surplus one is ignored.
    EXPECT_EQ(FormatText(L"%s and %s", {L"one"}), L"one and ");
    EXPECT_EQ(FormatText(L"%s", {L"a", L"b"}), L"a");
}

}  // namespace
}  // namespace locale
