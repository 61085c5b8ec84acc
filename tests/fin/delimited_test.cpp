/*
 * Checks the CSV reader and the two guesses made about an unknown file: its delimiter and the
 * order of day, month and year in its dates. Each guess is tested with a table of small inputs,
 * including those where the evidence is too weak and the function must return 0 or the caller's
 * default. ReadCsvRecord is driven in a loop, as it keeps its place in the caller's position
 * variable between calls.
 */
#include "fin/delimited.h"

#include <gtest/gtest.h>

#include "sets_support.h"

using sets_test::Narrow;

namespace {

using Fields = std::vector<std::wstring>;

// A line break at the end closes the last record and doesn't start another, so "...d\n" gives one
// record, while a line break at the very start gives a record with one empty field.
TEST(ReadCsvRecord, Records) {
    struct Case {
        const char* name;
        const wchar_t* text;
        wchar_t delimiter;
        std::vector<Fields> records;
    } cases[] = {
        {"quoted comma, doubled quote, line break", L"\"a,\"\"b\"\"\nc\",d\n", L',', {{L"a,\"b\"\nc", L"d"}}},
        {"empty line is one empty field", L"\nx", L',', {{L""}, {L"x"}}},
        {"CR LF, CR and LF", L"a,b\r\nc\rd\n", L',', {{L"a", L"b"}, {L"c"}, {L"d"}}},
        {"empty fields", L",,", L',', {{L"", L"", L""}}},
        {"text after the closing quote", L"\"ab\"cd,e", L',', {{L"abcd", L"e"}}},
        {"quote inside a field is ordinary", L"ab\"c,d\"", L',', {{L"ab\"c", L"d\""}}},
        {"unclosed quote runs to the end", L"\"a,b\nc", L',', {{L"a,b\nc"}}},
        {"other delimiter", L"a,b;c", L';', {{L"a,b", L"c"}}},
        {"TAB", L"a\tb", L'\t', {{L"a", L"b"}}},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        std::size_t position = 0;
        std::vector<Fields> got;
        Fields fields;
        while (fin::ReadCsvRecord(text, position, c.delimiter, fields)) got.push_back(fields);
        EXPECT_EQ(got, c.records) << c.name;
        EXPECT_EQ(position, text.size()) << c.name;
        // The call that ends the loop must clear the fields, so a caller can't mistake the last
        // record for a new one.
        EXPECT_TRUE(fields.empty()) << c.name;
    }
}

TEST(ReadCsvRecord, PositionPastTheEnd) {
    Fields fields{L"stale"};
    // Position 5 lies beyond the three characters. The call must return false without reading
    // there and must leave the position at 5 rather than pull it back to 3.
    std::size_t position = 5;
    EXPECT_FALSE(fin::ReadCsvRecord(L"abc", position, L',', fields));
    EXPECT_TRUE(fields.empty());
    EXPECT_EQ(position, 5u);
}

TEST(SniffCsvDelimiter, Choices) {
    // The share is the percentage of records that have the most common field count, rounded down.
    // Counts 3, 3, 4 give 66 and qualify; 3, 4 give 50 and don't. The scores quoted below equal
    // share × 10 plus that count, so an even table outranks a wider but uneven one.
    struct Case {
        const char* name;
        const wchar_t* text;
        int maxRecords;
        wchar_t want;
    } cases[] = {
        {"semicolons with a stray comma",
         L"Date;Payee;Amount\n01.02.2024;Cafe, Inc;-4,50\n02.02.2024;Shop;-3\n", 10, L';'},
        {"commas", L"a,b,c\n1,2,3\n4,5,6\n", 10, L','},
        {"tabs", L"a\tb\n1\t2\n", 10, L'\t'},
        {"vertical lines", L"a|b|c|d\n1|2|3|4\n", 10, L'|'},
        {"one column", L"alpha\nbeta\ngamma\n", 10, 0},
        {"blank lines are not counted", L"a,b\n\n  \n1,2\n", 10, L','},
        {"counts 3,3,4 qualify", L"a,b,c\n1,2,3\n1,2,3,4\n", 10, L','},
        {"counts 3,4 do not", L"a,b,c\n1,2,3,4\n", 10, 0},
        {"only the first records count", L"a,b,c\n1,2,3\nx\ny\nz\n", 2, L','},
        {"no records to examine", L"a,b\n1,2\n", 0, 0},
        {"empty text", L"", 10, 0},
        // Comma: mode 2, share 100, score 1002. Semicolon: mode 3, share 66, score 663.
        {"higher score wins", L"a,b;c;d\n1,2;3;4\n5,6;7\n", 10, L','},
    };
    for (const Case& c : cases) EXPECT_EQ(fin::SniffCsvDelimiter(c.text, c.maxRecords), c.want) << c.name;
}

TEST(DetectDateOrder, Columns) {
    // A result of 1 is month first, 2 day first and 3 year first. Defaults such as 7 or 9 are none
    // of these, so getting them back proves the default was passed through. An ambiguous date
    // stops a year-first answer, as in the row with 2024-01-02 and 01/02/2024, but a date that
    // settles day or month wins over year-first ones.
    struct Case {
        Fields dates;
        int defaultOrder;
        int want;
    } cases[] = {
        {{L"13/01/2024", L"02/01/2024"}, 0, 2},
        {{L"01/13/2024"}, 0, 1},
        {{L"01/02/2024"}, 7, 7},
        {{L"2024-01-02", L"20240103"}, 0, 3},
        {{L"2024-01-02", L"01/02/2024"}, 0, 0},
        {{L"2024"}, 5, 5},  // four digits with nothing after
        {{L"\"13.01.2024\"", L" 14-01-2024 "}, 0, 2},
        {{L"01'13'24"}, 0, 1},
        {{L"13\\01\\2024"}, 4, 4},  // the reverse solidus is no separator
        {{L"13 Jan 2024", L"13/Jan/2024"}, 6, 6},
        {{L"2024-01-02T10:00", L"13/01/2024"}, 0, 2},
        {{L"13/01/2024T"}, 0, 0},  // T is allowed, but the third piece is not all digits
        {{L"13/01/2024 10:00"}, 8, 8},
        {{L"01/13/2024", L"02/14/2024", L"13/01/2024"}, 0, 1},
        {{L"01/13/2024", L"13/01/2024"}, 0, 2},  // a tie gives day first
        {{L"13/13/2024"}, 0, 0},                 // both above 12: ambiguous
        {{L"", L"  ", L"\"\""}, 9, 9},
        {{}, 1, 1},
        {{L"/01/2024"}, 2, 2},
        {{L"99999999999999999999/1/2024"}, 0, 3},                  // eight or more digits
        {{L"13/99999999999999999999/2024", L"2024-01-01"}, 4, 4},  // huge b: ambiguous
        {{L"12/31/1999/7", L"2024-01-01"}, 0, 1},                  // extra pieces are ignored
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets round each date make empty and blank entries visible in a failure message.
        for (const std::wstring& d : c.dates) shown += "[" + Narrow(d) + "]";
        EXPECT_EQ(fin::DetectDateOrder(c.dates, c.defaultOrder), c.want) << shown;
    }
}

}  // namespace
