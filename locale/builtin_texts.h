// The built-in English texts: a product table (window texts) consulted before
// a base table (identity, update check, web links, recommendation).
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace locale {

struct TextEntry {
    std::wstring_view key;
    std::wstring_view text;
};

// Tables are sorted by key (plain code-unit order) with no key twice, so a
// binary search finds the same pair as a scan in table order would.
constexpr bool IsSortedUnique(std::span<const TextEntry> table) {
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!(table[i - 1].key < table[i].key)) return false;
    return true;
}

constexpr const TextEntry* FindInTable(std::span<const TextEntry> table, std::wstring_view key) {
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const TextEntry& e, std::wstring_view k) { return e.key < k; });
    return (it != table.end() && it->key == key) ? &*it : nullptr;
}

std::span<const TextEntry> ProductTexts();
std::span<const TextEntry> BaseTexts();

}  // namespace locale
