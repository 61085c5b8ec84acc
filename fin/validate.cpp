/*
 * Checks each transaction's date, its amount and the sum of its split lines, and reports problems
 * as notes on the same set it reads. The loops hold references into the statements while notes are
 * added, so adding a note must leave the statements alone. Only an Error turns the result false.
 */
#include "fin/validate.h"

#include <string>

#include "fin/amount.h"
#include "fin/text.h"

namespace fin {

namespace {

std::wstring TwoDecimals(std::int64_t millionths) {
    return FormatAmount(Amount::Of(millionths), 2, 2, L'.', false);
}

}  // namespace

bool Validate(StatementSet& set) {
    bool clean = true;
    for (const Statement& st : set.statements) {
        // Counts from 1 and restarts for each statement, so a number in a note is unique only
        // together with the source path and line.
        std::int64_t j = 0;
        for (const Transaction& t : st.transactions) {
            ++j;
            auto number = [j] { return Int64ToText(j); };
            auto add = [&](NoteLevel level, std::wstring text) {
                if (level == NoteLevel::Error) clean = false;
                set.AddNote(level, std::move(text), st.sourcePath, t.sourceLine);
            };
            if (!t.dtPosted.IsPlausible())
                add(NoteLevel::Error, L"Transaction " + number() + L" has no valid date.");
            if (!t.trnAmt.present) {
                if (!t.isInvestment)
                    add(NoteLevel::Error, L"Transaction " + number() + L" has no amount.");
                else if (!t.investment.units.present)
                    add(NoteLevel::Error,
                        L"Investment record " + number() + L" has neither an amount nor a quantity.");
            }
            if (!t.splits.empty()) {
                // A sum past the 64-bit range saturates; it cannot match any total.
                std::int64_t sum = 0;
                bool overflowed = false;
                for (const Split& s : t.splits) sum = AddMillionths(sum, s.amount.value, &overflowed);
                // The comparison is exact, in millionths: splits of 10 and 5 give 15000000, which
                // differs from a total of 15500000 and adds a Warning.
                if (overflowed || sum != t.trnAmt.value)
                    add(NoteLevel::Warning, L"Split lines of transaction " + number() + L" sum to " +
                                                TwoDecimals(sum) + L" but the transaction total is " +
                                                TwoDecimals(t.trnAmt.value) + L".");
            }
        }
    }
    return clean;
}

}  // namespace fin
