/*
 * Fixes, mostly by tables, how date text is read and written. Date, DateAt and Zoned build the
 * expected values, and ExpectDates runs ParseDate over a table and compares each result with them.
 * The parsing tables are grouped by form: OFX digits, ISO, month names, numbers with separators,
 * and very long digit runs. The remaining tests cover the validity check, the month lookup, the
 * three output formats and the local clock.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fin/date.h"

namespace fin {
namespace {

// Does no checking, so the tests can also build impossible dates such as 31 February and hand them
// to the formatters.
DateTime Date(int y, int m, int d) {
    DateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

// Sets hasTime as well, which marks the time as given even when it is 00:00:00.
DateTime DateAt(int y, int m, int d, int hh, int mm, int ss) {
    DateTime t = Date(y, m, d);
    t.hour = hh;
    t.minute = mm;
    t.second = ss;
    t.hasTime = true;
    return t;
}

// The offset is in minutes, negative for zones behind UTC: -5 hours is -300. It leaves the clock
// time as it is.
DateTime Zoned(DateTime t, int minutes) {
    t.hasZone = true;
    t.zoneOffset = minutes;
    return t;
}

// A default DateTime is what ParseDate returns for text it can't read, so failures are compared
// like any other result.
const DateTime kNoDate{};

// The order is the hint passed to ParseDate for numeric dates: 1 is month first, 2 day first, 3
// year first, and 0 leaves it open.
struct DateCase {
    const wchar_t* text;
    int order;
    DateTime expected;
};

void ExpectDates(const DateCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const DateCase& c = cases[i];
        const DateTime got = ParseDate(c.text, c.order);
        // The message spells out the parsed fields, as the text and order alone wouldn't show
        // which part went wrong.
        EXPECT_EQ(got, c.expected) << testing::PrintToString(std::wstring(c.text)) << " order " << c.order
                                   << " gave " << got.year << "-" << got.month << "-" << got.day << " "
                                   << got.hour << ":" << got.minute << ":" << got.second << " zone "
                                   << got.hasZone << "/" << got.zoneOffset;
    }
}

// Eight digits give the date, and the time needs at least hours and minutes: "2024011512" keeps
// the date alone, and in "2024011512305" the single last digit is dropped, giving 12:30:00. Blanks
// between the digit groups are skipped.
TEST(ParseDate, OfxForms) {
    // The number in the brackets is hours and becomes minutes rounded to the nearest: 0.0083 × 60
    // is 0.498 and gives 0, 0.0084 × 60 is 0.504 and gives 1. The zone name isn't looked up, so
    // [EST] yields offset 0. The closing bracket may be missing.
    const DateCase cases[] = {
        {L"20240115", 0, Date(2024, 1, 15)},
        {L"20240115120000.000[-5:EST]", 0, Zoned(DateAt(2024, 1, 15, 12, 0, 0), -300)},
        {L"202401151230[+5.5:IST]", 0, Zoned(DateAt(2024, 1, 15, 12, 30, 0), 330)},
        {L"20240115[EST]", 0, Zoned(Date(2024, 1, 15), 0)},
        {L"20240115[]", 0, Date(2024, 1, 15)},
        {L"20240115[ : GMT]", 0, Date(2024, 1, 15)},
        {L"20240115[-0.25]", 0, Zoned(Date(2024, 1, 15), -15)},
        {L"20240115[-5.5", 0, Zoned(Date(2024, 1, 15), -330)},
        {L"20240115[0.0083]", 0, Zoned(Date(2024, 1, 15), 0)},
        {L"20240115[0.0084]", 0, Zoned(Date(2024, 1, 15), 1)},
        {L"2024011512", 0, Date(2024, 1, 15)},
        {L"2024011512305", 0, DateAt(2024, 1, 15, 12, 30, 0)},
        {L"20240115 1230", 0, DateAt(2024, 1, 15, 12, 30, 0)},
        {L"20240115\t12\u00A030\u202F45", 0, DateAt(2024, 1, 15, 12, 30, 45)},
        {L"20240115120000.123 [+1]", 0, Zoned(DateAt(2024, 1, 15, 12, 0, 0), 60)},
        {L"20240115120000.123 x", 0, kNoDate},
        {L"20240229", 0, Date(2024, 2, 29)},
        {L"20230229", 0, kNoDate},
        {L"20241315", 0, kNoDate},
        {L"20240115995999", 0, DateAt(2024, 1, 15, 99, 59, 99)},
        {L"\"20240115\"", 0, Date(2024, 1, 15)},
    };
    // The day is checked against the calendar but the time isn't range-checked, so 995999 comes
    // back as 99:59:99. Callers can't rely on hours below 24.
    ExpectDates(cases, std::size(cases));
}

TEST(ParseDate, IsoForms) {
    // A trailing Z or +05:00 is accepted but not stored: the expected values have no zone and the
    // clock time isn't shifted. A four-digit year in front also overrides the order hint, as the
    // row with order 2 shows.
    const DateCase cases[] = {
        {L"2024-01-15T10:30:45Z", 0, DateAt(2024, 1, 15, 10, 30, 45)},
        {L"2024-01-15 10:30", 0, DateAt(2024, 1, 15, 10, 30, 0)},
        {L"2024-01-15T10:30+05:00", 0, DateAt(2024, 1, 15, 10, 30, 0)},
        {L"2024/01/15", 0, Date(2024, 1, 15)},
        {L"2024.01.15", 2, Date(2024, 1, 15)},
        {L"2024-02-30", 0, kNoDate},
        {L"2024-02-30", 1, kNoDate},
        {L"2024-01-15T99:99:99", 0, DateAt(2024, 1, 15, 99, 99, 99)},
    };
    // 30 February fails under both hints, so a well-formed but impossible ISO date isn't retried
    // with another reading.
    ExpectDates(cases, std::size(cases));
}

TEST(ParseDate, MonthNames) {
    // The month word may stand first, second or third, and the first one found counts, as in "15
    // Jan Feb 2024". Two-digit years split by century: 68 becomes 2068 and 70 becomes 1970. Latin
    // names match in either case, Russian ones in lower case only. A suffix such as "15th" makes
    // the date fail.
    const DateCase cases[] = {
        {L"15 Jan 2024", 0, Date(2024, 1, 15)},
        {L"Jan 15, 2024", 0, Date(2024, 1, 15)},
        {L"2024 Jan 15", 0, Date(2024, 1, 15)},
        {L"15-янв-2024", 0, Date(2024, 1, 15)},
        {L"Jan 15 24", 0, Date(2024, 1, 15)},
        {L"Jan 15 70", 0, Date(1970, 1, 15)},
        {L"Jan 15 68", 0, Date(2068, 1, 15)},
        {L"15 Янв 2024", 0, kNoDate},
        {L"January 15, 2024", 0, Date(2024, 1, 15)},
        {L"15 MAYO 2024", 0, Date(2024, 5, 15)},
        {L"January 15th, 2024", 0, kNoDate},
        {L"Feb 30 2024", 0, kNoDate},
        {L"15 Jan Feb 2024", 0, Date(2024, 1, 15)},
        {L"Jan 2024", 0, kNoDate},
        {L"Jan 0 2024", 0, kNoDate},
    };
    ExpectDates(cases, std::size(cases));
}

TEST(ParseDate, NumericForms) {
    // With order 0, 01/02 is read as month first, but a first number above 12 is taken as the day,
    // even under order 1: 13/02/2024 is 13 February. 68 gives 2068 and 69 gives 1969, while an
    // apostrophe before the year puts it in the 2000s, so '99 is 2099. Under order 3 the year 32
    // is kept as it is.
    const DateCase cases[] = {
        {L"2024/1/5", 0, Date(2024, 1, 5)},
        {L"01/02/2024", 0, Date(2024, 1, 2)},
        {L"01/02/2024", 1, Date(2024, 1, 2)},
        {L"01/02/2024", 2, Date(2024, 2, 1)},
        {L"13/02/2024", 0, Date(2024, 2, 13)},
        {L"13/02/2024", 1, Date(2024, 2, 13)},
        {L"31/31/2024", 0, kNoDate},
        {L"32/01/05", 3, Date(32, 1, 5)},
        {L"32/01/05", 0, kNoDate},
        {L"1/15/68", 0, Date(2068, 1, 15)},
        {L"1/15/69", 0, Date(1969, 1, 15)},
        {L"1/15'99", 0, Date(2099, 1, 15)},
        {L"01.02.2024 12:00", 2, Date(2024, 2, 1)},
        {L"\"01/02/2024\"", 1, Date(2024, 1, 2)},
        {L"'01/02/2024'", 1, Date(2024, 1, 2)},
        {L"01\\02\\2024", 1, Date(2024, 1, 2)},
        {L"01-02-2024", 2, Date(2024, 2, 1)},
        {L"01//02/2024", 1, Date(2024, 1, 2)},
        {L"01/02", 0, kNoDate},
        {L"01/02/x", 0, kNoDate},
        {L"", 0, kNoDate},
        {L"  ", 0, kNoDate},
    };
    // Surrounding quotes and a time after a blank are dropped, and a doubled separator counts as
    // one.
    ExpectDates(cases, std::size(cases));
}

TEST(ParseDate, LongDigitRunsAreSafe) {
    const std::wstring forty(40, L'9');
    // None of these numbers fits an int, so the parser has to limit them rather than overflow. A
    // zone stops at INT_MAX or -INT_MAX minutes. Digits beyond the seconds are ignored, while an
    // oversized day, month or year makes the date fail.
    const DateCase cases[] = {
        {L"2024011512000099999999999999999999999999", 0, DateAt(2024, 1, 15, 12, 0, 0)},
        {L"9999999999999999999999999999999999999999", 0, kNoDate},
        {L"20240115[99999999999999999999]", 0, Zoned(Date(2024, 1, 15), INT_MAX)},
        {L"20240115[-99999999999999999999]", 0, Zoned(Date(2024, 1, 15), -INT_MAX)},
        {L"20240115[1.99999999999999999999999999999999999999]", 0, Zoned(Date(2024, 1, 15), 120)},
        {L"20240115.9999999999999999999999999999999999999999", 0, Date(2024, 1, 15)},
        {L"2024-01-15T9999999999999999999999999999999999999999", 0, DateAt(2024, 1, 15, 99, 99, 0)},
        {L"1/2/9999999999999999999999999999999999999999", 0, kNoDate},
        {L"9999999999999999999999999999999999999999/1/2", 3, kNoDate},
        {L"1/9999999999999999999999999999999999999999/2024", 0, kNoDate},
        {L"Jan 9999999999999999999999999999999999999999 2024", 0, kNoDate},
        {L"15 Jan 2024 9999999999999999999999999999999999999999", 0, Date(2024, 1, 15)},
        {L"15 Jan 9999999999999999999999999999999999999999", 0, kNoDate},
        {L"15 Jan 999999999", 0, kNoDate},
    };
    ExpectDates(cases, std::size(cases));
    EXPECT_FALSE(IsDate(L"1/2/" + forty));
}

// Stricter than ParseDate: the ISO form with hyphens, which ParseDate accepts, is refused here, as
// are seven digits and a trailing Z.
TEST(ParseOfxDate, ReportsFailure) {
    DateTime d;
    EXPECT_TRUE(ParseOfxDate(L"20240115", d));
    EXPECT_FALSE(ParseOfxDate(L"2024011", d));
    EXPECT_FALSE(ParseOfxDate(L"2024-01-15", d));
    EXPECT_FALSE(ParseOfxDate(L"20240115Z", d));
    EXPECT_FALSE(ParseOfxDate(L"20241301", d));
}

TEST(IsValidDate, MonthLengthsAndLeapYears) {
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    // Century years are leap years only when 400 divides them, so 2000 passes and 1900 in the next
    // line doesn't.
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    // The year has no lower limit: 0 and -4 pass, and the leap rule holds for negative years too.
    // The formatters are narrower and return empty text for such years.
    EXPECT_TRUE(IsValidDate(0, 12, 31));
    EXPECT_TRUE(IsValidDate(-4, 2, 29));
    EXPECT_FALSE(IsValidDate(2024, 4, 31));
    EXPECT_FALSE(IsValidDate(2024, 0, 1));
    EXPECT_FALSE(IsValidDate(2024, 13, 1));
    EXPECT_FALSE(IsValidDate(2024, 1, 0));
}

TEST(MonthFromName, EnglishAndLowerCaseRussian) {
    // A word needs at least three letters, so "ja" gives 0, the value for no match. Blanks around
    // the word and a final dot are accepted. "Дек" with a capital gives 0 where "дек." gives 12.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"jan", 1}, {L"JAN", 1}, {L" Dec ", 12}, {L"September", 9}, {L"mayo", 5}, {L"ja", 0},
        {L"xyz", 0}, {L"", 0},    {L"май", 5},    {L"дек.", 12},     {L"Дек", 0},  {L"ноябрь", 11},
    };
    for (const auto& [word, month] : cases)
        EXPECT_EQ(MonthFromName(word), month) << testing::PrintToString(std::wstring(word));
}

TEST(FormatOfxDate, ShortLongAndZones) {
    const DateTime noon = DateAt(2024, 1, 15, 12, 0, 0);
    struct Case {
        DateTime date;
        bool longForm;
        const wchar_t* expected;
    };
    // Zones are written in hours with at most one decimal, and exact halves go to the even digit:
    // 345 minutes is 5.75 and becomes 5.8, 15 minutes is 0.25 and becomes 0.2. Such an offset
    // therefore doesn't survive a round trip: 5.8 hours reads back as 348 minutes.
    const Case cases[] = {
        {Zoned(noon, -300), true, L"20240115120000[-5]"},
        {Zoned(noon, 330), true, L"20240115120000[5.5]"},
        {Zoned(noon, -330), true, L"20240115120000[-5.5]"},
        {Zoned(noon, -30), true, L"20240115120000[-0.5]"},
        {Zoned(noon, 345), true, L"20240115120000[5.8]"},
        {Zoned(noon, 15), true, L"20240115120000[0.2]"},
        {Zoned(noon, 20), true, L"20240115120000[0.3]"},
        {Zoned(noon, -1), true, L"20240115120000[-0.0]"},
        {Zoned(noon, 0), true, L"20240115120000[0]"},
        {Zoned(noon, INT_MIN), true, L"20240115120000[-35791394.1]"},
        {Zoned(noon, -300), false, L"20240115"},
        {Date(2024, 1, 15), true, L"20240115000000"},
        {Zoned(Date(2024, 1, 15), 60), true, L"20240115000000[1]"},
        {DateAt(5, 3, 4, 1, 2, 3), true, L"00050304010203"},
        {Date(0, 1, 15), false, L""},
        {Date(2024, 13, 15), true, L""},
        {Date(2024, 2, 32), false, L""},
    };
    // The short form leaves out time and zone. A date without a time gets zeros in the long form,
    // and year 0, month 13 or day 32 gives empty text.
    for (const Case& c : cases) EXPECT_EQ(FormatOfxDate(c.date, c.longForm), c.expected);
}

TEST(FormatDisplayDate, Styles) {
    const DateTime d = Date(2024, 1, 5);
    EXPECT_EQ(FormatDisplayDate(d, 0), L"2024-01-05");
    EXPECT_EQ(FormatDisplayDate(d, 1), L"01/05/2024");
    EXPECT_EQ(FormatDisplayDate(d, 2), L"05.01.2024");
    EXPECT_EQ(FormatDisplayDate(d, 3), L"05.01.2024");
    // A style outside 0 to 3, negative ones included, falls back to style 1.
    EXPECT_EQ(FormatDisplayDate(d, 7), L"01/05/2024");
    EXPECT_EQ(FormatDisplayDate(d, -1), L"01/05/2024");
    // The formatter checks that the day lies in a general range, not the length of the month, so
    // 31 February is printed while day 0 gives empty text.
    EXPECT_EQ(FormatDisplayDate(Date(2024, 2, 31), 0), L"2024-02-31");
    EXPECT_EQ(FormatDisplayDate(Date(12345, 1, 5), 0), L"12345-01-05");
    EXPECT_EQ(FormatDisplayDate(Date(2024, 1, 0), 0), L"");
    EXPECT_EQ(FormatDisplayDate(Date(-1, 1, 1), 1), L"");
}

TEST(FormatQifDate, YearForms) {
    EXPECT_EQ(FormatQifDate(Date(2024, 1, 5), true), L"1/5/2024");
    // In the short form the character before the year carries the century: an apostrophe for 2024
    // and 2005, a slash for 1999. Month and day have no leading zero, but the year keeps two
    // digits, as in '05.
    EXPECT_EQ(FormatQifDate(Date(2024, 1, 5), false), L"1/5'24");
    EXPECT_EQ(FormatQifDate(Date(2005, 12, 25), false), L"12/25'05");
    EXPECT_EQ(FormatQifDate(Date(1999, 12, 25), false), L"12/25/99");
    EXPECT_EQ(FormatQifDate(Date(2024, 0, 5), true), L"");
}

TEST(NowLocal, IsAPlausibleLocalTime) {
    // Reads the clock of the machine, so the year check below fails where that clock is set before
    // 2024.
    const DateTime now = NowLocal();
    EXPECT_TRUE(IsValidDate(now.year, now.month, now.day));
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.hasTime);
    EXPECT_FALSE(now.hasZone);
    EXPECT_EQ(now.zoneOffset, 0);
    EXPECT_LT(now.hour, 24);
    EXPECT_LT(now.minute, 60);
}

TEST(IsDate, NeedsAPlausibleDate) {
    EXPECT_TRUE(IsDate(L"20240115"));
    EXPECT_TRUE(IsDate(L"15 Jan 2024"));
    EXPECT_FALSE(IsDate(L"hello"));
    // The form is right but the day doesn't exist, so matching a pattern isn't enough for IsDate.
    EXPECT_FALSE(IsDate(L"2024-02-30"));
    EXPECT_FALSE(IsDate(L""));
}

}  // namespace
}  // namespace fin
