/*
 * Compares two statement sets pairwise by position and turns each difference it finds into a line
 * of text. The format code selects a row of switches that tells which fields count.
 * CompareStatementSets walks the statements and hands each pair of transactions, with a
 * FieldDiffer that knows their position and the output list, to CompareTransactions, which goes on
 * to splits and investment legs. Results are gathered with &=, so the comparison continues after a
 * difference and the list shows more than the first. The list may be null, which leaves just the
 * true or false result.
 */
#include "fin/compare.h"

#include <algorithm>

#include "fin/amount.h"
#include "fin/text.h"

namespace fin {

namespace {

// Fields in the order of FieldSwitches; one row per format code 1 (CSV) to 6 (IIF).
constexpr FieldSwitches kFormatFields[6] = {
    /* CSV */ {false, true, true, true, true, true, true, true, false, true, false, false, true, false,
               false},
    /* QIF */ {true, false, true, true, true, true, false, true, false, true, true, true, false, false, true},
    /* OFX */ {false, true, true, false, true, true, true, false, true, true, true, false, true, true, true},
    /* QFX */ {false, true, true, false, true, true, true, false, true, true, false, false, true, true, true},
    /* QBO */ {false, true, true, false, true, true, true, false, true, true, false, false, true, true, true},
    /* IIF */
    {true, false, true, true, true, true, true, true, false, true, false, false, false, false, false},
};

std::wstring AmountText(std::int64_t value, int minFraction, int maxFraction) {
    return FormatAmount(Amount::Of(value), minFraction, maxFraction, L'.', false);
}

// What Trim keeps, without a copy: most compared texts are equal.
std::wstring_view TrimmedView(std::wstring_view text) {
    // The result points into the caller's text and must not outlive it. A text of nothing but
    // white space ends with begin equal to end, so it compares equal to an empty one.
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsWhite(text[begin])) ++begin;
    while (end > begin && IsWhite(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::wstring Count(std::size_t n) { return Int64ToText(static_cast<std::int64_t>(n)); }

bool SameDay(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Compares the fields of one transaction (or one of its splits) and writes a
// line per difference. The label is only made for a line that is written.
class FieldDiffer {
public:
    FieldDiffer(std::vector<std::wstring>* differences, std::size_t k, std::size_t j)
        : differences_(differences), k_(k), j_(j) {}

    // Stored one higher than the index, so that 0 can mean the transaction itself: AtSplit(0)
    // makes the label say "split 1".
    void AtSplit(std::size_t s) { split_ = s + 1; }

    // The suffix brings its own leading space. With k 0, j 2, the first split and the suffix "
    // memo", the label is "statement 1, transaction 3 split 1 memo".
    void Add(std::wstring_view suffix, std::wstring_view first, std::wstring_view second) {
        if (!differences_) return;
        std::wstring label = TransactionLabel(k_, j_);
        if (split_) label += L" split " + Count(split_);
        label += suffix;
        AddDifference(differences_, label, first, second);
    }

    // A field that is switched off counts as equal, so callers can combine the result with &=
    // without testing the switch themselves.
    bool Texts(std::wstring_view a, std::wstring_view b, bool enabled, std::wstring_view suffix) {
        if (!enabled) return true;
        const std::wstring_view x = TrimmedView(a), y = TrimmedView(b);
        if (x == y) return true;
        Add(suffix, x, y);
        return false;
    }

    // The stored integers are compared exactly; the fraction limits shape just the text of the
    // difference line.
    bool Amounts(std::int64_t a, std::int64_t b, int minFraction, int maxFraction, std::wstring_view suffix) {
        if (a == b) return true;
        // Add tests the list as well, but its arguments are built before the call, so this test
        // saves formatting two numbers that nobody would read.
        if (differences_)
            Add(suffix, AmountText(a, minFraction, maxFraction), AmountText(b, minFraction, maxFraction));
        return false;
    }

    bool Numbers(std::int64_t a, std::int64_t b, bool enabled, std::wstring_view suffix) {
        if (!enabled || a == b) return true;
        if (differences_) Add(suffix, Int64ToText(a), Int64ToText(b));
        return false;
    }

private:
    std::vector<std::wstring>* differences_;
    std::size_t k_, j_;
    std::size_t split_ = 0;
};

bool CompareSplits(const Transaction& a, const Transaction& b, const FieldSwitches& sw, FieldDiffer& d) {
    // Different counts end the comparison here, because the loop below uses the first
    // transaction's count to index the splits of both.
    if (!d.Numbers(std::int64_t(a.splits.size()), std::int64_t(b.splits.size()), true, L" split count"))
        return false;
    bool equal = true;
    for (std::size_t s = 0; s < a.splits.size(); ++s) {
        const Split& x = a.splits[s];
        const Split& y = b.splits[s];
        // Works on a copy, so the caller's differ keeps its plain transaction label for the fields
        // compared after the splits.
        FieldDiffer split = d;
        split.AtSplit(s);
        equal &= split.Amounts(x.amount.value, y.amount.value, 2, 2, L" amount");
        equal &= split.Texts(x.category, y.category, sw.category, L" category");
        equal &= split.Texts(x.transferAccount, y.transferAccount, sw.category, L" transfer account");
        equal &= split.Texts(x.memo, y.memo, sw.memo, L" memo");
    }
    return equal;
}

bool CompareInvestment(const Transaction& a, const Transaction& b, const FieldSwitches& sw, FieldDiffer& d) {
    bool equal = true;
    if (a.isInvestment != b.isInvestment) {
        d.Add(L" investment leg", a.isInvestment ? L"present" : L"absent",
              b.isInvestment ? L"present" : L"absent");
        equal = false;
    }
    // Without a leg in the first transaction there are no leg fields to compare; a leg found just
    // in the second has already made the result false.
    if (!a.isInvestment) return equal;
    const InvestmentInfo& x = a.investment;
    const InvestmentInfo& y = b.investment;
    equal &= d.Texts(x.action, y.action, true, L" investment action");
    // The name has a switch of its own, while the other leg fields count whenever legs are
    // compared. Format code 3 compares legs but not names, so a changed security name passes there
    // if the id is the same; code 2 compares both.
    equal &= d.Texts(x.securityName, y.securityName, sw.securityName, L" security");
    equal &= d.Texts(x.securityId, y.securityId, true, L" security id");
    equal &= d.Amounts(x.unitPrice.value, y.unitPrice.value, 2, 6, L" price");
    equal &= d.Amounts(x.units.value, y.units.value, 0, 6, L" quantity");
    equal &= d.Amounts(x.commission.value, y.commission.value, 2, 2, L" commission");
    return equal;
}

bool CompareTransactions(const Transaction& a, const Transaction& b, const FieldSwitches& sw,
                         FieldDiffer& d) {
    bool equal = true;
    // With timeOfDay off, 01:00 and 23:00 of one day are the same date.
    const bool sameDate =
        sw.timeOfDay ? SameDateTime(a.dtPosted, b.dtPosted) : SameDay(a.dtPosted, b.dtPosted);
    if (!sameDate) {
        d.Add(L" date", Int64ToText(a.dtPosted.SortKey()), Int64ToText(b.dtPosted.SortKey()));
        equal = false;
    }
    // The amount has no switch: it is compared for each format code, as is the day.
    equal &= d.Amounts(a.trnAmt.value, b.trnAmt.value, 2, 6, L" amount");
    equal &= d.Texts(a.payee, b.payee, sw.payee, L" payee");
    equal &= d.Texts(a.memo, b.memo, sw.memo, L" memo");
    equal &= d.Texts(a.checkNum, b.checkNum, sw.checkNumber, L" check number");
    equal &= d.Texts(a.fitId, b.fitId, sw.fitId, L" FITID");
    equal &= d.Texts(a.category, b.category, sw.category, L" category");
    equal &= d.Texts(a.transferAccount, b.transferAccount, sw.category, L" transfer account");
    if (sw.type && a.kind != b.kind) {
        d.Add(L" type", TxnKindDisplayName(a.kind), TxnKindDisplayName(b.kind));
        equal = false;
    }
    equal &= d.Numbers(a.clearedStatus, b.clearedStatus, sw.clearedStatus, L" cleared status");
    equal &= d.Texts(a.curSym, b.curSym, sw.currency, L" currency");
    // Where the format has no splits, as in the CSV row, the split lists are not looked at, so
    // splits lost on the way through the file are no difference. The same holds for investment
    // legs below.
    if (sw.splits) equal &= CompareSplits(a, b, sw, d);
    if (sw.investment) equal &= CompareInvestment(a, b, sw, d);
    return equal;
}

// One statement holding the transactions of all statements in order.
StatementSet Pooled(const StatementSet& set) {
    // Just the transactions are taken over; account and balance fields keep their defaults, which
    // does no harm because the switches used for a pooled set leave the ledger balance out. A set
    // without statements still yields one empty statement, so two pooled sets match in statement
    // count.
    StatementSet pooled;
    Statement& all = pooled.statements.emplace_back();
    for (const Statement& st : set.statements)
        all.transactions.insert(all.transactions.end(), st.transactions.begin(), st.transactions.end());
    return pooled;
}

}  // namespace

FieldSwitches FormatFieldMask(std::int32_t formatCode) {
    // Codes count from 1, so code 3 reads row 2 of the table. Any other code gets all switches
    // off, which leaves the transaction count, the day and the amount to compare.
    if (formatCode < 1 || formatCode > 6) return FieldSwitches{};
    return kFormatFields[formatCode - 1];
}

bool CompareStatementSets(const StatementSet& first, const StatementSet& second, std::int32_t formatCode,
                          std::vector<std::wstring>* differences) {
    const FieldSwitches sw = FormatFieldMask(formatCode);
    // Without a known format the split into statements does not matter, so both sets are pooled
    // and compared again. The second call sees one statement on each side and cannot come back
    // here. Positions in its lines run through the whole set: after a first statement of 3
    // transactions, the next one is "statement 1, transaction 4".
    if ((formatCode < 1 || formatCode > 6) && (first.statements.size() > 1 || second.statements.size() > 1))
        return CompareStatementSets(Pooled(first), Pooled(second), 0, differences);

    // Statements are paired by index, so unequal counts must stop here before the loop reads past
    // the shorter list.
    if (first.statements.size() != second.statements.size()) {
        AddDifference(differences, L"statement count", Count(first.statements.size()),
                      Count(second.statements.size()));
        return false;
    }
    bool equal = true;
    for (std::size_t k = 0; k < first.statements.size(); ++k) {
        const Statement& a = first.statements[k];
        const Statement& b = second.statements[k];
        if (a.transactions.size() != b.transactions.size()) {
            AddDifference(differences, L"transaction count in statement " + Count(k + 1),
                          Count(a.transactions.size()), Count(b.transactions.size()));
            equal = false;
            // Transactions are paired by index too. This statement is left, its ledger balance
            // included, and the next ones are still compared.
            continue;
        }
        if (sw.ledgerBalance && !(a.ledgerBalance.amount == b.ledgerBalance.amount)) {
            AddDifference(differences, L"ledger balance", AmountText(a.ledgerBalance.amount.value, 2, 2),
                          AmountText(b.ledgerBalance.amount.value, 2, 2));
            equal = false;
        }
        for (std::size_t j = 0; j < a.transactions.size(); ++j) {
            FieldDiffer d(differences, k, j);
            equal &= CompareTransactions(a.transactions[j], b.transactions[j], sw, d);
        }
    }
    return equal;
}

std::wstring SetComparison::Report() const {
    std::wstring text;
    for (const std::wstring& line : differences) text.append(line).push_back(L'\n');
    return text;
}

SetComparison CompareStatementSets(const StatementSet& first, const StatementSet& second,
                                   std::int32_t formatCode) {
    SetComparison result;
    result.equal = CompareStatementSets(first, second, formatCode, &result.differences);
    return result;
}

// Does the work of FieldDiffer::Texts for callers that bring a finished label.
bool CompareTrimmedTexts(std::wstring_view first, std::wstring_view second, bool enabled,
                         const std::wstring& label, std::vector<std::wstring>* differences) {
    if (!enabled) return true;
    const std::wstring_view a = TrimmedView(first), b = TrimmedView(second);
    if (a == b) return true;
    AddDifference(differences, label, a, b);
    return false;
}

void AddDifference(std::vector<std::wstring>* differences, const std::wstring& label, std::wstring_view first,
                   std::wstring_view second) {
    // A null list makes this a no-op, so callers need no test unless they want to avoid building
    // the arguments.
    if (!differences) return;
    std::wstring line = label;
    line.append(L": \"").append(first).append(L"\" != \"").append(second).append(L"\"");
    differences->push_back(std::move(line));
}

std::wstring TransactionLabel(std::size_t statementPosition, std::size_t transactionPosition) {
    return L"statement " + Count(statementPosition + 1) + L", transaction " + Count(transactionPosition + 1);
}

// Descending order has its own comparison instead of a reversed ascending sort, which would turn
// equal keys around: keys 5a, 5b, 7 become 7, 5a, 5b here, where reversing would give 7, 5b, 5a.
// Both comparisons must stay strict, since a sort with <= or >= has undefined behaviour.
void SortTransactionsByDate(std::vector<Transaction>& transactions, bool ascending) {
    if (ascending)
        std::stable_sort(transactions.begin(), transactions.end(),
                         [](const Transaction& a, const Transaction& b) {
                             return a.dtPosted.SortKey() < b.dtPosted.SortKey();
                         });
    else
        std::stable_sort(transactions.begin(), transactions.end(),
                         [](const Transaction& a, const Transaction& b) {
                             return a.dtPosted.SortKey() > b.dtPosted.SortKey();
                         });
}

}  // namespace fin
