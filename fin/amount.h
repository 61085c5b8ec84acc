// Amounts as text: a forgiving parser for the many written forms of a number,
// a formatter, and the spreadsheet formula guard of CSV cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fin/money.h"

namespace fin {

struct AmountOptions {
    wchar_t decimalChar = 0;           // 0: decide from the text
    bool parenthesesNegative = false;  // "(5)" is -5
    bool stripCurrency = false;        // currency symbols and codes at either end are removed
    // OFX fields: a lone "." or "," is always the decimal point, so "100.000"
    // units are one hundred. Two or more separators follow the automatic rule.
    bool singleSeparatorIsDecimal = false;
};

Amount ParseAmount(std::wstring_view text, const AmountOptions& options, std::wstring* currency = nullptr);
std::wstring FormatAmount(const Amount& amount, int minFraction, int maxFraction, wchar_t decimalChar,
                          bool grouping);
std::wstring CsvFormulaGuard(const std::wstring& cell);
bool IsAmount(std::wstring_view text);
bool NeedsFormulaGuard(std::wstring_view text);

}  // namespace fin
