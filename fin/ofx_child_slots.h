// Finds the first child of each of several tags in one pass over a node's
// children, where one FindChild per tag would walk them again for each field.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "fin/ofx_tree.h"

namespace fin::ofx {

template <std::size_t N>
class ChildSlots {
public:
    constexpr explicit ChildSlots(const std::array<std::int32_t, N>& tags) {
        slotOf_.fill(-1);
        for (std::size_t i = 0; i < N; ++i) slotOf_[tags[i]] = static_cast<std::int8_t>(i);
    }

    // out[i] is the first child with the i-th tag, -1 when there is none.
    std::array<std::int32_t, N> Find(const Tree& tree, std::int32_t node) const {
        std::array<std::int32_t, N> out;
        out.fill(-1);
        if (!tree.Valid(node)) return out;
        for (std::int32_t c = tree.nodes[node].firstChild; c >= 0; c = tree.nodes[c].nextSibling) {
            const std::int32_t tag = tree.nodes[c].tag;
            if (tag >= kKnownTagCount) continue;
            const int slot = slotOf_[tag];
            if (slot >= 0 && out[slot] < 0) out[slot] = c;
        }
        return out;
    }

private:
    static_assert(N < 127);
    std::array<std::int8_t, kKnownTagCount> slotOf_{};
};

}  // namespace fin::ofx
