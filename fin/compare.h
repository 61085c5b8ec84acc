// Round-trip checks: a set written in a format and read back is compared with
// its origin on the fields that the format carries. Also the stable date sort
// of a statement's transactions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fin/model.h"

namespace fin {

// Which fields a file format carries; all off for a format code outside 1 to 6.
struct FieldSwitches {
    bool splits = false;
    bool fitId = false;
    bool checkNumber = false;
    bool category = false;  // category and transfer account
    bool memo = false;
    bool payee = false;
    bool type = false;
    bool clearedStatus = false;
    bool ledgerBalance = false;
    bool reservedA = false;  // keeps the mask's place of a field no format carries yet
    bool investment = false;
    bool securityName = false;
    bool currency = false;
    bool timeOfDay = false;
    bool reservedB = false;  // likewise
    friend bool operator==(const FieldSwitches&, const FieldSwitches&) = default;
};

FieldSwitches FormatFieldMask(std::int32_t formatCode);

// Compares the sets as the format (a FileFormat code) carries them; true when
// equal. Each difference adds a line `<label>: "<first>" != "<second>"` to the
// list when one is given.
bool CompareStatementSets(const StatementSet& first, const StatementSet& second, std::int32_t formatCode,
                          std::vector<std::wstring>* differences);

// The same comparison with the difference lines kept, for tests and tools.
struct SetComparison {
    bool equal = true;
    std::vector<std::wstring> differences;
    // The difference lines, each ended by "\n"; empty when the sets are equal.
    std::wstring Report() const;
};
SetComparison CompareStatementSets(const StatementSet& first, const StatementSet& second,
                                   std::int32_t formatCode);

// With the switch off: true. Otherwise compares the trimmed texts exactly and
// adds a line with the trimmed texts on a difference.
bool CompareTrimmedTexts(std::wstring_view first, std::wstring_view second, bool enabled,
                         const std::wstring& label, std::vector<std::wstring>* differences);
void AddDifference(std::vector<std::wstring>* differences, const std::wstring& label, std::wstring_view first,
                   std::wstring_view second);
// "statement <k>, transaction <j>" from 0-based positions.
std::wstring TransactionLabel(std::size_t statementPosition, std::size_t transactionPosition);

// Stable sort by the posting date's sort key; equal keys keep their order.
void SortTransactionsByDate(std::vector<Transaction>& transactions, bool ascending);

}  // namespace fin
