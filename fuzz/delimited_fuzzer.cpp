// Delimited-text helpers on arbitrary text: the delimiter sniffer, the record
// reader over the whole text and the date-order guess over the first column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fin/codepage.h"
#include "fin/delimited.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = fin::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    const wchar_t sniffed = fin::SniffCsvDelimiter(text, 50);
    const wchar_t delimiter = sniffed ? sniffed : L',';

    std::vector<std::wstring> firstColumn;
    std::vector<std::wstring> fields;
    std::size_t position = 0;
    std::size_t records = 0;
    while (fin::ReadCsvRecord(text, position, delimiter, fields)) {
        // Every record ends past its start and has at least one field.
        if (fields.empty() || position > text.size()) std::abort();
        firstColumn.push_back(fields[0]);
        if (++records > text.size() + 1) std::abort();
    }
    const int order = fin::DetectDateOrder(firstColumn, 9);
    if (order != 1 && order != 2 && order != 3 && order != 9) std::abort();
    return 0;
}
