// The CSV writer's options and its cell quoting.
#pragma once

#include <memory>
#include <string>

#include "fin/writer.h"

namespace fin {

struct CsvOptions {
    wchar_t delimiter = L',';
    bool formulaGuard = true;
    bool headerRow = true;
    bool autoAccountColumn = true;  // Account column when the set holds two or more statements
    bool colAccount = false;
    bool colDate = true;
    bool colType = false;
    bool colCheck = true;
    bool colPayee = true;
    bool colMemo = true;
    bool colCategory = false;
    bool colAmount = true;
    bool colCurrency = false;
    bool colFitid = false;
};

std::unique_ptr<IFinWriter> MakeCsvWriterWithOptions(const CsvOptions& options);

// Quotes a cell when it holds the delimiter, CR, LF or '"', or starts or ends with a blank.
std::wstring CsvCell(const std::wstring& text, wchar_t delimiter);

// How many of the ten column switches are on.
int CountCsvColumns(const CsvOptions& options);

}  // namespace fin
