// Helpers for reading delimited bank exports: one CSV record, the delimiter of
// a file, and the numeric date order of a column of dates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fin {

// Reads the record that starts at position into fields and moves position past
// its line break. False (and no fields) when position is at or past the end.
bool ReadCsvRecord(std::wstring_view text, std::size_t& position, wchar_t delimiter,
                   std::vector<std::wstring>& fields);

// Comma, semicolon, TAB or vertical line, judged on at most maxRecords
// non-blank records; 0 when no candidate gives a steady field count of 2 or more.
wchar_t SniffCsvDelimiter(std::wstring_view text, int maxRecords);

// A DateOrder (1 month first, 2 day first, 3 year first) that fits the column,
// or defaultOrder when the texts do not decide it.
int DetectDateOrder(const std::vector<std::wstring>& dates, int defaultOrder);

}  // namespace fin
