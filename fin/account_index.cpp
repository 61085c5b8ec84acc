#include "fin/account_index.h"

#include <algorithm>

#include "fin/keyed_hash.h"
#include "fin/text.h"

namespace fin {

namespace detail {
thread_local std::uint64_t accountComparisons = 0;
}  // namespace detail

namespace {

// The folding of EqualsNoCase, so that equal keys are the texts it calls equal.
std::wstring Key(const std::wstring& text) { return ToLower(text); }

// Both ids in one key; the length in front keeps "a"+"bc" apart from "ab"+"c".
std::wstring AcctBankKey(const std::wstring& acctId, const std::wstring& bankId) {
    return Int64ToText(static_cast<std::int64_t>(acctId.size())) + L':' + Key(acctId) + Key(bankId);
}

template <typename Map>
std::size_t Lookup(const Map& map, const std::wstring& text) {
    const auto it = map.find(Key(text));
    return it == map.end() ? AccountIndex::kNone : it->second;
}

}  // namespace

std::uint64_t AccountComparisons() { return detail::accountComparisons; }

// The keys come from input files: keyed, so that crafted ids cannot share a bucket.
std::size_t AccountIndex::KeyHash::operator()(const std::wstring& key) const {
    return static_cast<std::size_t>(KeyedHashOf(key));
}

bool AccountIndex::KeyEqual::operator()(const std::wstring& a, const std::wstring& b) const {
    ++detail::accountComparisons;
    return a == b;
}

void AccountIndex::Add(const Statement& s, std::size_t position) {
    // emplace keeps the first position of a key.
    if (!s.acctId.empty()) {
        AcctEntry& entry = byAcctId_[Key(s.acctId)];
        if (entry.first == kNone) entry.first = position;
        if (s.bankId.empty()) {
            if (entry.firstNoBank == kNone) entry.firstNoBank = position;
        } else {
            byAcctIdAndBankId_.emplace(AcctBankKey(s.acctId, s.bankId), position);
        }
    }
    if (!s.accountName.empty()) {
        byName_.emplace(Key(s.accountName), position);
        if (s.acctId.empty()) byNameWithoutAcctId_.emplace(Key(s.accountName), position);
    }
    if (s.acctId.empty() && s.accountName.empty() && firstWithoutKeys_ == kNone) firstWithoutKeys_ = position;
}

// SameAccount's three rules, each answered by the first position of its key.
std::size_t AccountIndex::Find(const Statement& s) const {
    if (s.acctId.empty()) {
        // A name matches any named statement; no name matches only statements without keys.
        return s.accountName.empty() ? firstWithoutKeys_ : Lookup(byName_, s.accountName);
    }
    std::size_t best = kNone;
    // Both ACCTIDs given: equal, and the BANKIDs equal or one of them empty.
    if (const auto it = byAcctId_.find(Key(s.acctId)); it != byAcctId_.end()) {
        const AcctEntry& entry = it->second;
        if (s.bankId.empty()) {
            best = entry.first;
        } else {
            const auto bank = byAcctIdAndBankId_.find(AcctBankKey(s.acctId, s.bankId));
            best = std::min(entry.firstNoBank, bank == byAcctIdAndBankId_.end() ? kNone : bank->second);
        }
    }
    // A statement without an ACCTID: the names decide.
    if (!s.accountName.empty()) best = std::min(best, Lookup(byNameWithoutAcctId_, s.accountName));
    return best;
}

}  // namespace fin
