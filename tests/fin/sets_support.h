// Small builders for hand-made statement sets, and the summary text of a set
// that the end-to-end goldens hold.
#pragma once

#include <cstdint>
#include <string>

#include "fin/model.h"

namespace sets_test {

fin::DateTime Day(int year, int month, int day);
fin::DateTime At(int year, int month, int day, int hour, int minute, int second);
// A present amount of whole cents: Cents(-2500) is -25.00.
fin::Amount Cents(std::int64_t cents);
fin::Transaction Txn(const fin::DateTime& posted, const fin::Amount& amount, const std::wstring& payee = L"");
fin::Split SplitOf(const fin::Amount& amount, const std::wstring& category = L"",
                   const std::wstring& memo = L"");

std::string Narrow(std::wstring_view text);

// A stable, readable text of what a set holds after reading and checking: one
// block per statement (account, period, balances, transaction count, total and
// every transaction on one line), then the notes.
std::string SummarizeSet(const fin::StatementSet& set);

}  // namespace sets_test
