// Normalising and merging of statement sets. Normalising twice gives the same
// set as normalising once: the statement run normalises again after merging to
// renumber the joined transactions.
#include <utility>

#include "fin/account_index.h"
#include "fin/model.h"
#include "fin/text.h"

namespace fin {

namespace {

// "[Savings]" with no transfer account yet: the name moves into the transfer
// account and the category empties. "[]" empties the category.
template <typename Record>
void MoveBracketedCategory(Record& record) {
    const std::wstring_view c = record.category;
    if (!record.transferAccount.empty() || c.size() < 2 || c.front() != L'[' || c.back() != L']') return;
    record.transferAccount = std::wstring(c.substr(1, c.size() - 2));
    record.category.clear();
}

// One split without a memo that carries the whole amount only repeats its
// transaction: the transaction takes its category when it has none, and the
// split goes. A split with its own category under a categorised transaction stays.
void DropRedundantSplit(Transaction& t) {
    if (t.splits.size() != 1) return;
    const Split& s = t.splits.front();
    if (s.amount.value != t.trnAmt.value || !s.memo.empty()) return;
    if (t.category.empty()) {
        if (t.transferAccount.empty()) {
            t.category = s.category;
            t.transferAccount = s.transferAccount;
        }
        t.splits.clear();
    } else if (s.category == t.category) {
        t.splits.clear();
    }
}

void NormalizeTransaction(Transaction& t, std::int32_t position) {
    t.index = position;
    if (t.kind == 0 && !t.typeText.empty())
        t.kind = TxnKindFromText(t.typeText);
    else if (t.kind != 0 && t.typeText.empty())
        t.typeText = TxnKindDisplayName(t.kind);
    MoveBracketedCategory(t);
    for (Split& s : t.splits) MoveBracketedCategory(s);
    DropRedundantSplit(t);
}

bool PlausibleAndEarlier(const DateTime& candidate, const DateTime& current) {
    return candidate.IsPlausible() && (!current.IsPlausible() || candidate.SortKey() < current.SortKey());
}

bool PlausibleAndLater(const DateTime& candidate, const DateTime& current) {
    return candidate.IsPlausible() && (!current.IsPlausible() || candidate.SortKey() > current.SortKey());
}

// Folds statement s of another set into t, an earlier statement of the same account.
void FoldStatement(Statement& t, const Statement& s) {
    t.transactions.insert(t.transactions.end(), s.transactions.begin(), s.transactions.end());
    // A statement without a period date only fills a missing one, never clears a known one.
    if (PlausibleAndEarlier(s.dtStart, t.dtStart)) t.dtStart = s.dtStart;
    if (PlausibleAndLater(s.dtEnd, t.dtEnd)) t.dtEnd = s.dtEnd;
    // The balances of the set merged last win, whatever their dates.
    if (s.ledgerBalance.amount.present) t.ledgerBalance = s.ledgerBalance;
    if (s.availableBalance.amount.present) t.availableBalance = s.availableBalance;
    if (t.curDef.empty()) t.curDef = s.curDef;
    const InstitutionBlock& fi = t.institution;
    if (fi.org.empty() && fi.fid.empty() && fi.intuBid.empty()) t.institution = s.institution;
}

}  // namespace

bool SameAccount(const Statement& a, const Statement& b) {
    ++detail::accountComparisons;
    if (!a.acctId.empty() && !b.acctId.empty())
        return EqualsNoCase(a.acctId, b.acctId) &&
               (a.bankId.empty() || b.bankId.empty() || EqualsNoCase(a.bankId, b.bankId));
    if (!a.accountName.empty() && !b.accountName.empty()) return EqualsNoCase(a.accountName, b.accountName);
    return a.acctId.empty() && b.acctId.empty() && a.accountName.empty() && b.accountName.empty();
}

void StatementSet::Normalize() {
    for (Statement& st : statements) {
        if (st.curDef.empty()) st.curDef = st.currency;
        if (st.currency.empty()) st.currency = st.curDef;
        std::int32_t position = 0;
        for (Transaction& t : st.transactions) NormalizeTransaction(t, position++);
    }
}

void StatementSet::Merge(const StatementSet& other) {
    if (&other == this) {
        // Folding a set into itself would read what it appends.
        const StatementSet copy = other;
        Merge(copy);
        return;
    }
    // Folding changes no account key, so the index stays true as statements
    // are folded or appended.
    AccountIndex index;
    for (std::size_t i = 0; i < statements.size(); ++i) index.Add(statements[i], i);
    for (const Statement& s : other.statements) {
        const std::size_t target = index.Find(s);
        if (target != AccountIndex::kNone) {
            FoldStatement(statements[target], s);
        } else {
            statements.push_back(s);
            index.Add(statements.back(), statements.size() - 1);
        }
    }
    notes.insert(notes.end(), other.notes.begin(), other.notes.end());
    if (format == 0) format = other.format;
    if (encodingName.empty()) encodingName = other.encodingName;
    if (spare == 0) spare = other.spare;
}

}  // namespace fin
