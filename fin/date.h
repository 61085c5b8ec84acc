// Dates as text: OFX date-times, ISO dates, numeric dates in either order and
// dates with month names; the OFX and display forms on output.
#pragma once

#include <string>
#include <string_view>

#include "fin/model.h"

namespace fin {

enum DateOrder : int {
    DateOrderAuto = 0,
    DateOrderMonthFirst = 1,
    DateOrderDayFirst = 2,
    DateOrderYearFirst = 3
};

DateTime ParseDate(std::wstring_view text, int dateOrder);
bool ParseOfxDate(std::wstring_view text, DateTime& out);
bool IsValidDate(int year, int month, int day);
int MonthFromName(std::wstring_view word);
std::wstring FormatOfxDate(const DateTime& date, bool longForm);
std::wstring FormatDisplayDate(const DateTime& date, int style);
std::wstring FormatQifDate(const DateTime& date, bool fourDigitYear);
DateTime NowLocal();
bool IsDate(std::wstring_view text);

}  // namespace fin
