// Tag names of one element tree, each stored once and known by a small id.
// Known OFX tags keep their fixed ids (ofx_tags.h); other names are added as
// they turn up. Names are matched with ASCII-only upper-casing.
//
// The names come from the file, so the hash is keyed (fin/keyed_hash.h) and
// one table takes at most kMaxUnknownNames names beyond the known ones: real
// files use a few dozen, and every further name shares the one id kUnlisted
// (its elements keep their place in the tree, not their names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fin::ofx {

class TagTable {
public:
    static constexpr std::int32_t kMaxUnknownNames = 10000;
    static constexpr std::wstring_view kUnlistedName = L"#UNLISTED";

    TagTable();

    // The id of the name, upper-cased; a name not seen before is added, or
    // gets the shared unlisted id once the table is full.
    std::int32_t Intern(std::wstring_view name);
    // The same for a name in the arena's UTF-8.
    std::int32_t Intern(std::string_view name);
    // The id of the name, upper-cased; -1 when the table does not hold it.
    std::int32_t Find(std::wstring_view name) const;
    // The stored (upper-case) name; empty for an id outside the table.
    std::wstring_view Name(std::int32_t id) const;
    std::int32_t Size() const { return static_cast<std::int32_t>(names_.size()); }
    // The shared id of names past the limit; -1 while none was refused.
    std::int32_t Unlisted() const { return unlisted_; }
    // Slots looked at by every lookup so far (the cost of the table's work).
    std::int64_t Probes() const { return probes_; }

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
    std::int32_t unlisted_ = -1;
    mutable std::int64_t probes_ = 0;
};

}  // namespace fin::ofx
