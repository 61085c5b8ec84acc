/*
 * Checks how amounts are read from text, written back as text and guarded in CSV cells. Amounts
 * are 64-bit counts of millionths, so expected values are exact integers. Most tests are tables of
 * inputs and results run through one loop, and the options passed along decide how separators,
 * parentheses and currency marks are read. A round-trip test ties ParseAmount and FormatAmount
 * together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fin/amount.h"

namespace fin {
namespace {

// One whole unit in millionths: 1.50 is 1'500'000, and 1500 is 1500 * kUnit.
constexpr std::int64_t kUnit = 1'000'000;

// Leaves decimalChar at its default, so the parser works out from the text which separator is the
// decimal one.
AmountOptions Automatic(bool stripCurrency = true) {
    AmountOptions o;
    o.parenthesesNegative = true;
    o.stripCurrency = stripCurrency;
    return o;
}

// When present is false, millionths is not read; ExpectParses then requires a value of 0.
struct ParseCase {
    const wchar_t* text;
    bool present;
    std::int64_t millionths;
};

// Uses EXPECT, not ASSERT, so one wrong row does not hide the rows after it. The text is printed
// with each failure because the row number is not.
void ExpectParses(const ParseCase* cases, std::size_t count, const AmountOptions& options) {
    for (std::size_t i = 0; i < count; ++i) {
        const ParseCase& c = cases[i];
        Amount a = ParseAmount(c.text, options);
        EXPECT_EQ(a.present, c.present) << "text: " << testing::PrintToString(std::wstring(c.text));
        if (c.present)
            EXPECT_EQ(a.value, c.millionths) << "text: " << testing::PrintToString(std::wstring(c.text));
        else
            EXPECT_EQ(a.value, 0);
    }
}

// With two kinds of separator the last one is the decimal: "1.234,56" is 1234.56. A separator that
// repeats is grouping, so "1.2.3" is 123. A single one is grouping when exactly three digits
// follow, so "1,500" is 1500 while "1,50" and "1,5000" are both 1.5.
TEST(ParseAmount, SeparatorsAndGrouping) {
    const ParseCase cases[] = {
        {L"1,234.56", true, 1'234'560'000},
        {L"1.234,56", true, 1'234'560'000},
        {L"1 234,56", true, 1'234'560'000},
        {L"1\u00A0234,56", true, 1'234'560'000},
        {L"1\u202F234,56", true, 1'234'560'000},
        {L"1'234.56", true, 1'234'560'000},
        {L"1_234.56", true, 1'234'560'000},
        {L"1.500", true, 1500 * kUnit},
        {L"1,500", true, 1500 * kUnit},
        {L"1,50", true, 1'500'000},
        {L"1,5000", true, 1'500'000},
        {L"1.2.3", true, 123 * kUnit},
        {L"1.000.000,00", true, 1'000'000 * kUnit},
        {L"1,000,000", true, 1'000'000 * kUnit},
        {L"5.", true, 5 * kUnit},
        {L"  42  ", true, 42 * kUnit},
    };
    ExpectParses(cases, std::size(cases), Automatic());
}

// With no digit before it, a single stop is decimal even if three digits follow: ".500" is 0.5,
// not 500. Two stops count as repeated separators, so "..5" is 5, and a stop without digits is no
// amount.
TEST(ParseAmount, LeadingPointIsTheDecimalPoint) {
    // A lone full stop is never taken for a currency abbreviation.
    const ParseCase cases[] = {
        {L".500", true, 500'000}, {L".50", true, 500'000},   {L"-.99", true, -990'000},
        {L"$.50", true, 500'000}, {L"..5", true, 5 * kUnit}, {L".", false, 0},
    };
    ExpectParses(cases, std::size(cases), Automatic());
}

// A fixed decimal character switches off the guessing. With a stop, the comma is dropped wherever
// it stands, so "1,5" is 15, and in "1.2.3" the first stop is the decimal and the second is
// ignored, giving 1.23.
TEST(ParseAmount, FixedDecimalCharacter) {
    AmountOptions stop = Automatic();
    stop.decimalChar = L'.';
    const ParseCase stopCases[] = {
        {L"1,5", true, 15 * kUnit},
        {L"1.2.3", true, 1'230'000},
        {L"1.500", true, 1'500'000},
    };
    ExpectParses(stopCases, std::size(stopCases), stop);

    AmountOptions comma = Automatic();
    comma.decimalChar = L',';
    const ParseCase commaCases[] = {
        {L"1.500", true, 1500 * kUnit},
        {L"1,500", true, 1'500'000},
    };
    ExpectParses(commaCases, std::size(commaCases), comma);
}

// The flag changes only the case of one separator with three digits after it: "100.000" is 100
// here, not 100000. Mixed or repeated separators are read as in automatic mode.
TEST(ParseAmount, SingleSeparatorIsDecimalForOfxFields) {
    AmountOptions ofx = Automatic();
    ofx.singleSeparatorIsDecimal = true;
    const ParseCase cases[] = {
        {L"100.000", true, 100 * kUnit},
        {L"1,500", true, 1'500'000},
        {L"1.500", true, 1'500'000},
        {L".500", true, 500'000},
        {L"1,234.56", true, 1'234'560'000},
        {L"1.2.3", true, 123 * kUnit},
        {L"1,000,000", true, 1'000'000 * kUnit},
        {L"42", true, 42 * kUnit},
    };
    ExpectParses(cases, std::size(cases), ofx);

    // A fixed decimal character still wins over the flag.
    ofx.decimalChar = L',';
    EXPECT_EQ(ParseAmount(L"100.000", ofx), Amount::Of(100'000 * kUnit));
}

// DR makes an amount negative, while CR leaves the sign alone, so "-100 CR" stays -100.
// Parentheses together with CR are refused. Two leading minuses cancel out, and a minus between
// digits makes the text no amount.
TEST(ParseAmount, SignsParenthesesAndSuffixes) {
    const ParseCase cases[] = {
        {L"(100.00)", true, -100 * kUnit},
        {L"(100.00) CR", false, 0},
        {L"100.00 DR", true, -100 * kUnit},
        {L"100.00dr", true, -100 * kUnit},
        {L"100.00CR", true, 100 * kUnit},
        {L"(100.00)CR", false, 0},
        {L"-100 CR", true, -100 * kUnit},
        {L"DR", false, 0},
        {L"CR", false, 0},
        {L"-5", true, -5 * kUnit},
        {L"5-", true, -5 * kUnit},
        {L"\u22125", true, -5 * kUnit},
        {L"--5", true, 5 * kUnit},
        {L"+5", true, 5 * kUnit},
        {L"12%", true, 12 * kUnit},
        {L"-12%", true, -12 * kUnit},
        {L"+", false, 0},
        {L"-", false, 0},
        {L"1-2", false, 0},
    };
    ExpectParses(cases, std::size(cases), Automatic());

    AmountOptions noParentheses = Automatic();
    // Without this option a parenthesis is not accepted at all; "(100.00)" is not read as a
    // positive 100.
    noParentheses.parenthesesNegative = false;
    EXPECT_FALSE(ParseAmount(L"(100.00)", noParentheses).present);
}

// The stop in "Rs. 500" belongs to the abbreviation; read as a decimal point it would give 0.5. A
// letter between digits, as in "1O0", is not stripped, so the text is refused.
TEST(ParseAmount, CurrencySymbolsAndCodes) {
    const ParseCase cases[] = {
        {L"$1,234.56", true, 1'234'560'000},
        {L"1 234,56 \u20AC", true, 1'234'560'000},
        {L"USD 12.00", true, 12 * kUnit},
        {L"12.00 USD", true, 12 * kUnit},
        {L"Rs. 500", true, 500 * kUnit},
        {L"100 руб.", true, 100 * kUnit},
        {L"-$5", true, -5 * kUnit},
        {L"$-5", true, -5 * kUnit},
        {L"\u00A35 GBP", true, 5 * kUnit},
        {L"EUR", false, 0},
        {L"$", false, 0},
        {L"abc", false, 0},
        {L"1O0", false, 0},
    };
    ExpectParses(cases, std::size(cases), Automatic());

    const ParseCase unstripped[] = {
        {L"$1,234.56", false, 0},
        {L"USD 12.00", false, 0},
        {L"1,234.56", true, 1'234'560'000},
    };
    ExpectParses(unstripped, std::size(unstripped), Automatic(false));
}

TEST(ParseAmount, CurrencyOutput) {
    // Starts with old text to show that the call replaces the string and does not append to it.
    std::wstring currency = L"stale";
    EXPECT_EQ(ParseAmount(L"USD 12.00", Automatic(), &currency), Amount::Of(12 * kUnit));
    EXPECT_EQ(currency, L"USD");
    EXPECT_EQ(ParseAmount(L"\u00A35 GBP", Automatic(), &currency), Amount::Of(5 * kUnit));
    // Marks from before and after the number are joined in the order they appear.
    EXPECT_EQ(currency, L"\u00A3GBP");
    EXPECT_FALSE(ParseAmount(L"USD abc", Automatic(), &currency).present);
    // A failed parse clears the output, although "USD" was there to be found.
    EXPECT_EQ(currency, L"");
    ParseAmount(L".50", Automatic(), &currency);
    EXPECT_EQ(currency, L"");
}

TEST(ParseAmount, FractionRoundingAndLimits) {
    const ParseCase cases[] = {
        {L"0.0000005", true, 1},
        {L"-0.0000005", true, -1},
        {L"0.00000049", true, 0},
        {L"0.1234564999", true, 123'456},
        {L"9000000000000", true, 9'000'000'000'000 * kUnit},
        {L"9,000,000,000,000.999999", true, 9'000'000'000'000 * kUnit + 999'999},
        {L"-9000000000000.9999995", true, -(9'000'000'000'000 * kUnit + 1'000'000)},
        {L"9000000000001", false, 0},
        {L"000000000000000000000000000000000000000001", true, 1 * kUnit},
        {L"123456789012345678901234567890", false, 0},
        {L"9999999999999999999999999999999999999999", false, 0},
        {L"-9999999999999999999999999999999999999999.5", false, 0},
        {L"1.9999999999999999999999999999999999999999", true, 2 * kUnit},
        {L"", false, 0},
        {L"   ", false, 0},
        {L"()", false, 0},
    };
    ExpectParses(cases, std::size(cases), Automatic());
}

TEST(FormatAmount, Forms) {
    struct Case {
        std::int64_t millionths;
        int minFraction, maxFraction;
        wchar_t decimal;
        bool grouping;
        const wchar_t* expected;
    };
    // Rounding is half away from zero and carries before grouping, so 999999.5 becomes
    // "1,000,000". A result of zero loses its minus: -0.004 gives "0.00". Decimals beyond
    // minFraction are dropped when they are trailing zeros. Odd digit counts are adjusted: -3 acts
    // as 0, 9 acts as 6, and a minimum of 3 wins over a maximum of 1. INT64_MIN is included
    // because its magnitude does not fit in an int64_t.
    const Case cases[] = {
        {1'234'567'891'000, 2, 2, L'.', true, L"1,234,567.89"},
        {-4'000, 2, 2, L'.', false, L"0.00"},
        {5 * kUnit, 0, 6, L'.', false, L"5"},
        {5'100'000, 2, 6, L'.', false, L"5.10"},
        {5'123'456, 2, 6, L'.', false, L"5.123456"},
        {125'000, 2, 2, L'.', false, L"0.13"},
        {-125'000, 2, 2, L'.', false, L"-0.13"},
        {1'234'500'000, 2, 2, L',', true, L"1,234,50"},
        {999'999'500'000, 0, 0, L'.', true, L"1,000,000"},
        {123 * kUnit, 2, 2, L'.', true, L"123.00"},
        {1234 * kUnit, -3, 0, L'.', true, L"1,234"},
        {1'500'000, 3, 1, L'.', false, L"1.500"},
        {1, 9, 9, L'.', false, L"0.000001"},
        {INT64_MAX, 6, 6, L'.', false, L"9223372036854.775807"},
        {INT64_MIN, 6, 6, L'.', false, L"-9223372036854.775808"},
        {INT64_MIN, 2, 2, L'.', true, L"-9,223,372,036,854.78"},
        {INT64_MAX, 0, 0, L'.', false, L"9223372036855"},
        {INT64_MIN, 0, 0, L'.', false, L"-9223372036855"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAmount(Amount::Of(c.millionths), c.minFraction, c.maxFraction, c.decimal, c.grouping),
                  c.expected)
            << c.millionths << " " << c.minFraction << "/" << c.maxFraction;
    }
}

// Six decimals carry each millionth, and six digits after the stop cannot be mistaken for a group
// of three. The largest value is the biggest whole amount that ParseAmount accepts.
TEST(FormatAmount, ParsesBackToTheSameValue) {
    const std::int64_t values[] = {0, 1, -1, 999'999, 1'000'000, -123'456'789, 9'000'000'000'000 * kUnit};
    for (std::int64_t v : values) {
        for (bool grouping : {false, true}) {
            EXPECT_EQ(ParseAmount(FormatAmount(Amount::Of(v), 6, 6, L'.', grouping), Automatic()),
                      Amount::Of(v))
                << v;
        }
    }
}

// A cell that starts with a formula character, even after a space, gets an apostrophe unless it
// reads as a number. "-12.50" and "-5 DR" pass as numbers; "-$5" and "-(5)" do not.
TEST(CsvFormulaGuard, GuardsFormulasButNotNumbers) {
    struct Case {
        const wchar_t* cell;
        bool guarded;
    };
    const Case cases[] = {
        {L"", false},          {L" 42", false},  {L"-12.50", false}, {L"hello", false},
        {L"+1,234.56", false}, {L"-(5)", true},  {L"+", true},       {L"=1+2", true},
        {L"@SUM(A1)", true},   {L" =1+2", true}, {L"-$5", true},     {L"-5 DR", false},
    };
    for (const Case& c : cases) {
        const std::wstring cell = c.cell;
        // The apostrophe goes before the whole cell, leading space included: " =1+2" becomes "'
        // =1+2".
        EXPECT_EQ(CsvFormulaGuard(cell), c.guarded ? L"'" + cell : cell) << testing::PrintToString(cell);
        EXPECT_EQ(NeedsFormulaGuard(cell), c.guarded) << testing::PrintToString(cell);
    }
}

// IsAmount takes no options, so currency marks and parentheses are accepted without asking; a
// currency code without digits is still no amount.
TEST(IsAmount, StripsCurrencyAndReadsParentheses) {
    EXPECT_TRUE(IsAmount(L"(\u20AC12.50)"));
    EXPECT_TRUE(IsAmount(L"USD 1"));
    EXPECT_FALSE(IsAmount(L"USD"));
    EXPECT_FALSE(IsAmount(L""));
}

}  // namespace
}  // namespace fin
