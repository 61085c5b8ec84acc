#include "fin/compare.h"

#include <algorithm>

#include "fin/amount.h"
#include "fin/text.h"

namespace fin {

namespace {

// Fields in the order of FieldSwitches; one row per format code 1 (CSV) to 6 (IIF).
constexpr FieldSwitches kFormatFields[6] = {
    /* CSV */ {false, true, true, true, true, true, true, true, false, true, false, false, true, false, false},
    /* QIF */ {true, false, true, true, true, true, false, true, false, true, true, true, false, false, true},
    /* OFX */ {false, true, true, false, true, true, true, false, true, true, true, false, true, true, true},
    /* QFX */ {false, true, true, false, true, true, true, false, true, true, false, false, true, true, true},
    /* QBO */ {false, true, true, false, true, true, true, false, true, true, false, false, true, true, true},
    /* IIF */ {true, false, true, true, true, true, true, true, false, true, false, false, false, false, false},
};

std::wstring AmountText(std::int64_t value, int minFraction, int maxFraction) {
    return FormatAmount(Amount::Of(value), minFraction, maxFraction, L'.', false);
}

std::wstring Count(std::size_t n) { return Int64ToText(static_cast<std::int64_t>(n)); }

// Adds a line when the values differ; true when they are equal.
bool CompareAmounts(std::int64_t a, std::int64_t b, int minFraction, int maxFraction, const std::wstring& label,
                    std::vector<std::wstring>* differences) {
    if (a == b) return true;
    AddDifference(differences, label, AmountText(a, minFraction, maxFraction), AmountText(b, minFraction, maxFraction));
    return false;
}

bool SameDay(const DateTime& a, const DateTime& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

bool CompareSplits(const Transaction& a, const Transaction& b, const FieldSwitches& sw, const std::wstring& label,
                   std::vector<std::wstring>* differences) {
    if (a.splits.size() != b.splits.size()) {
        AddDifference(differences, label + L" split count", Count(a.splits.size()), Count(b.splits.size()));
        return false;
    }
    bool equal = true;
    for (std::size_t s = 0; s < a.splits.size(); ++s) {
        const Split& x = a.splits[s];
        const Split& y = b.splits[s];
        const std::wstring l = label + L" split " + Count(s + 1);
        equal &= CompareAmounts(x.amount.value, y.amount.value, 2, 2, l + L" amount", differences);
        equal &= CompareTrimmedTexts(x.category, y.category, sw.category, l + L" category", differences);
        equal &= CompareTrimmedTexts(x.transferAccount, y.transferAccount, sw.category, l + L" transfer account",
                                     differences);
        equal &= CompareTrimmedTexts(x.memo, y.memo, sw.memo, l + L" memo", differences);
    }
    return equal;
}

bool CompareInvestment(const Transaction& a, const Transaction& b, const FieldSwitches& sw, const std::wstring& label,
                       std::vector<std::wstring>* differences) {
    bool equal = true;
    if (a.isInvestment != b.isInvestment) {
        AddDifference(differences, label + L" investment leg", a.isInvestment ? L"present" : L"absent",
                      b.isInvestment ? L"present" : L"absent");
        equal = false;
    }
    if (!a.isInvestment) return equal;
    const InvestmentInfo& x = a.investment;
    const InvestmentInfo& y = b.investment;
    equal &= CompareTrimmedTexts(x.action, y.action, true, label + L" investment action", differences);
    equal &= CompareTrimmedTexts(x.securityName, y.securityName, sw.securityName, label + L" security", differences);
    equal &= CompareTrimmedTexts(x.securityId, y.securityId, true, label + L" security id", differences);
    equal &= CompareAmounts(x.unitPrice.value, y.unitPrice.value, 2, 6, label + L" price", differences);
    equal &= CompareAmounts(x.units.value, y.units.value, 0, 6, label + L" quantity", differences);
    equal &= CompareAmounts(x.commission.value, y.commission.value, 2, 2, label + L" commission", differences);
    return equal;
}

bool CompareTransactions(const Transaction& a, const Transaction& b, const FieldSwitches& sw,
                         const std::wstring& label, std::vector<std::wstring>* differences) {
    bool equal = true;
    const bool sameDate = sw.timeOfDay ? SameDateTime(a.dtPosted, b.dtPosted) : SameDay(a.dtPosted, b.dtPosted);
    if (!sameDate) {
        AddDifference(differences, label + L" date", Int64ToText(a.dtPosted.SortKey()),
                      Int64ToText(b.dtPosted.SortKey()));
        equal = false;
    }
    equal &= CompareAmounts(a.trnAmt.value, b.trnAmt.value, 2, 6, label + L" amount", differences);
    equal &= CompareTrimmedTexts(a.payee, b.payee, sw.payee, label + L" payee", differences);
    equal &= CompareTrimmedTexts(a.memo, b.memo, sw.memo, label + L" memo", differences);
    equal &= CompareTrimmedTexts(a.checkNum, b.checkNum, sw.checkNumber, label + L" check number", differences);
    equal &= CompareTrimmedTexts(a.fitId, b.fitId, sw.fitId, label + L" FITID", differences);
    equal &= CompareTrimmedTexts(a.category, b.category, sw.category, label + L" category", differences);
    equal &= CompareTrimmedTexts(a.transferAccount, b.transferAccount, sw.category, label + L" transfer account",
                                 differences);
    if (sw.type && a.kind != b.kind) {
        AddDifference(differences, label + L" type", TxnKindDisplayName(a.kind), TxnKindDisplayName(b.kind));
        equal = false;
    }
    if (sw.clearedStatus && a.clearedStatus != b.clearedStatus) {
        AddDifference(differences, label + L" cleared status", Int64ToText(a.clearedStatus),
                      Int64ToText(b.clearedStatus));
        equal = false;
    }
    equal &= CompareTrimmedTexts(a.curSym, b.curSym, sw.currency, label + L" currency", differences);
    if (sw.splits) equal &= CompareSplits(a, b, sw, label, differences);
    if (sw.investment) equal &= CompareInvestment(a, b, sw, label, differences);
    return equal;
}

// One statement holding the transactions of all statements in order.
StatementSet Pooled(const StatementSet& set) {
    StatementSet pooled;
    Statement& all = pooled.statements.emplace_back();
    for (const Statement& st : set.statements)
        all.transactions.insert(all.transactions.end(), st.transactions.begin(), st.transactions.end());
    return pooled;
}

}  // namespace

FieldSwitches FormatFieldMask(std::int32_t formatCode) {
    if (formatCode < 1 || formatCode > 6) return FieldSwitches{};
    return kFormatFields[formatCode - 1];
}

bool CompareStatementSets(const StatementSet& first, const StatementSet& second, std::int32_t formatCode,
                          std::vector<std::wstring>* differences) {
    const FieldSwitches sw = FormatFieldMask(formatCode);
    if ((formatCode < 1 || formatCode > 6) && (first.statements.size() > 1 || second.statements.size() > 1))
        return CompareStatementSets(Pooled(first), Pooled(second), 0, differences);

    if (first.statements.size() != second.statements.size()) {
        AddDifference(differences, L"statement count", Count(first.statements.size()), Count(second.statements.size()));
        return false;
    }
    bool equal = true;
    for (std::size_t k = 0; k < first.statements.size(); ++k) {
        const Statement& a = first.statements[k];
        const Statement& b = second.statements[k];
        if (a.transactions.size() != b.transactions.size()) {
            AddDifference(differences, L"transaction count in statement " + Count(k + 1), Count(a.transactions.size()),
                          Count(b.transactions.size()));
            equal = false;
            continue;
        }
        if (sw.ledgerBalance && !(a.ledgerBalance.amount == b.ledgerBalance.amount)) {
            AddDifference(differences, L"ledger balance", AmountText(a.ledgerBalance.amount.value, 2, 2),
                          AmountText(b.ledgerBalance.amount.value, 2, 2));
            equal = false;
        }
        for (std::size_t j = 0; j < a.transactions.size(); ++j)
            equal &= CompareTransactions(a.transactions[j], b.transactions[j], sw, TransactionLabel(k, j), differences);
    }
    return equal;
}

std::wstring SetComparison::Report() const {
    std::wstring text;
    for (const std::wstring& line : differences) text.append(line).push_back(L'\n');
    return text;
}

SetComparison CompareStatementSets(const StatementSet& first, const StatementSet& second, std::int32_t formatCode) {
    SetComparison result;
    result.equal = CompareStatementSets(first, second, formatCode, &result.differences);
    return result;
}

bool CompareTrimmedTexts(std::wstring_view first, std::wstring_view second, bool enabled, const std::wstring& label,
                         std::vector<std::wstring>* differences) {
    if (!enabled) return true;
    const std::wstring a = Trim(first);
    const std::wstring b = Trim(second);
    if (a == b) return true;
    AddDifference(differences, label, a, b);
    return false;
}

void AddDifference(std::vector<std::wstring>* differences, const std::wstring& label, std::wstring_view first,
                   std::wstring_view second) {
    if (!differences) return;
    std::wstring line = label;
    line.append(L": \"").append(first).append(L"\" != \"").append(second).append(L"\"");
    differences->push_back(std::move(line));
}

std::wstring TransactionLabel(std::size_t statementPosition, std::size_t transactionPosition) {
    return L"statement " + Count(statementPosition + 1) + L", transaction " + Count(transactionPosition + 1);
}

void SortTransactionsByDate(std::vector<Transaction>& transactions, bool ascending) {
    if (ascending)
        std::stable_sort(transactions.begin(), transactions.end(), [](const Transaction& a, const Transaction& b) {
            return a.dtPosted.SortKey() < b.dtPosted.SortKey();
        });
    else
        std::stable_sort(transactions.begin(), transactions.end(), [](const Transaction& a, const Transaction& b) {
            return a.dtPosted.SortKey() > b.dtPosted.SortKey();
        });
}

}  // namespace fin
