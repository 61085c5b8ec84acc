// Finds the first statement of a growing list that holds the same account as
// another, by the keys of fin::SameAccount instead of a comparison with each
// statement: merging n statements then costs about n lookups, not n^2/2 tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "fin/model.h"

namespace fin {

class AccountIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Positions are added in increasing order; the account keys of the
    // statement must not change afterwards.
    void Add(const Statement& statement, std::size_t position);
    // The first position added whose statement passes SameAccount with this
    // one, or kNone.
    std::size_t Find(const Statement& statement) const;

private:
    struct KeyHash {
        std::size_t operator()(const std::wstring& key) const;
    };
    struct KeyEqual {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    using FirstByKey = std::unordered_map<std::wstring, std::size_t, KeyHash, KeyEqual>;
    struct AcctEntry {
        std::size_t first = kNone;        // with any BANKID
        std::size_t firstNoBank = kNone;  // with an empty BANKID
    };

    std::unordered_map<std::wstring, AcctEntry, KeyHash, KeyEqual> byAcctId_;
    FirstByKey byAcctIdAndBankId_;    // statements with both, by AcctBankKey
    FirstByKey byNameWithoutAcctId_;  // statements with a name and no ACCTID
    FirstByKey byName_;               // statements with a name
    std::size_t firstWithoutKeys_ = kNone;
};

namespace detail {
extern thread_local std::uint64_t accountComparisons;
}  // namespace detail

// Account comparisons made on this thread so far: calls of SameAccount and
// key matches of the index (for tests and benchmarks of the merge's cost).
std::uint64_t AccountComparisons();

}  // namespace fin
