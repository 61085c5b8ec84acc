// Tag names of one element tree, each stored once and known by a small id.
// Known OFX tags keep their fixed ids (ofx_tags.h); other names are added as
// they turn up. Names are matched with ASCII-only upper-casing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fin::ofx {

class TagTable {
public:
    TagTable();

    // The id of the name, upper-cased; a name not seen before is added.
    std::int32_t Intern(std::wstring_view name);
    // The id of the name, upper-cased; -1 when the table does not hold it.
    std::int32_t Find(std::wstring_view name) const;
    // The stored (upper-case) name; empty for an id outside the table.
    std::wstring_view Name(std::int32_t id) const;
    std::int32_t Size() const { return static_cast<std::int32_t>(names_.size()); }

private:
    static std::uint32_t Hash(std::wstring_view name);
    static bool SameName(std::wstring_view stored, std::wstring_view name);
    std::size_t Probe(std::wstring_view name, std::uint32_t hash) const;
    void Insert(std::int32_t id, std::uint32_t hash);
    void Grow();

    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t id = -1;  // -1 marks a free slot
    };
    std::vector<std::wstring> names_;
    std::vector<Slot> slots_;  // open addressing; the hash beside the id spares a look at the name
};

}  // namespace fin::ofx
