/*
 * Maps tag names to small ids through a hash table with open addressing. An id is the position of
 * the name in names_, and the slots hold only ids and hashes. The constructor enters the known
 * names in their fixed order; Intern then probes for a name, adds it if it is new and doubles the
 * slots once they are more than half full. Hashing and comparing fold case the same way, so
 * spellings that differ only in case share an id.
 */
#include "fin/ofx_tag_table.h"

#include "fin/keyed_hash.h"
#include "fin/ofx_memory.h"
#include "fin/ofx_tags.h"
#include "fin/ofx_tree.h"
#include "fin/text.h"

namespace fin::ofx {

namespace {

// The empty wide literal in front makes the joined literal wide. The order of the lists gives the
// ids; the assertion below checks the number of names, not their order.
#define OFX_TAG_NAME(id, name) L"" name,
constexpr std::wstring_view kKnownNames[] = {
    L"#DOCUMENT", OFX_DATA_TAGS(OFX_TAG_NAME) OFX_ACTION_TAGS(OFX_TAG_NAME) OFX_AGGREGATE_TAGS(OFX_TAG_NAME)};
#undef OFX_TAG_NAME
static_assert(std::size(kKnownNames) == kKnownTagCount);

}  // namespace

std::wstring_view KnownTagName(std::int32_t tag) {
    return (tag >= 0 && tag < kKnownTagCount) ? kKnownNames[tag] : std::wstring_view{};
}

TagTable::TagTable() {
    names_.reserve(kKnownTagCount * 2);
    // The slot count must be a power of two for the masks, and larger than the number of known
    // names: Insert does not grow the table and needs a free slot to stop at.
    slots_.assign(512, Slot{});
    for (std::wstring_view name : kKnownNames) {
        names_.emplace_back(name);
        Insert(static_cast<std::int32_t>(names_.size() - 1), Hash(name));
    }
}

std::uint32_t TagTable::Hash(std::wstring_view name) {
    KeyedHash h;
    for (wchar_t c : name) h.Add(static_cast<std::uint32_t>(FoldUpper(c)));
    return static_cast<std::uint32_t>(h.Finish());
}

bool TagTable::SameName(std::wstring_view stored, std::wstring_view name) {
    if (stored.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (stored[i] != FoldUpper(name[i])) return false;
    return true;
}

// The slot that holds the name, or the free slot where it would go.
std::size_t TagTable::Probe(std::wstring_view name, std::uint32_t hash) const {
    // With 512 slots the mask is 511, so the search wraps from slot 511 to slot 0. It ends because
    // Intern keeps at least half of the slots free.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    ++probes_;
    while (slots_[i].id >= 0) {
        if (slots_[i].hash == hash && SameName(names_[slots_[i].id], name)) return i;
        i = (i + 1) & mask;
        ++probes_;
    }
    return i;
}

// Does not look for duplicates; the caller must know that the name is not in the table.
void TagTable::Insert(std::int32_t id, std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].id >= 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, id};
}

void TagTable::Grow() {
    std::vector<Slot> old;
    old.reserve(slots_.size() * 2);
    // Given between reserve and resize, so the advice is in place before resize first writes to
    // the memory.
    AdviseHugePages(old.data(), old.capacity() * sizeof(Slot));  // a large table is probed at random
    old.resize(slots_.size() * 2);
    // After the swap, old holds the previous slots and slots_ the empty larger table. The stored
    // hashes are reused, so no name is hashed again.
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.id >= 0) Insert(slot.id, slot.hash);
}

std::int32_t TagTable::Intern(std::wstring_view name) {
    const std::uint32_t hash = Hash(name);
    const std::size_t slot = Probe(name, hash);
    if (slots_[slot].id >= 0) return slots_[slot].id;
    if (Size() - kKnownTagCount >= kMaxUnknownNames) {
        // Not stored, so it can never be found by name.
        if (unlisted_ < 0) {
            names_.emplace_back(kUnlistedName);
            unlisted_ = Size() - 1;
        }
        return unlisted_;
    }
    std::wstring upper(name);
    for (wchar_t& c : upper) c = FoldUpper(c);
    names_.push_back(std::move(upper));
    const std::int32_t id = Size() - 1;
    // The slot index from Probe is valid only while the table keeps its size, so the entry is
    // written before Grow. With 512 slots, the 257th name triggers the growth.
    slots_[slot] = Slot{hash, id};
    if (names_.size() * 2 > slots_.size()) Grow();
    return id;
}

std::int32_t TagTable::Intern(std::string_view name) {
    // Names are short and nearly always ASCII: those are widened on the stack.
    wchar_t buffer[64];
    if (name.size() <= std::size(buffer)) {
        std::size_t n = 0;
        for (; n < name.size() && static_cast<unsigned char>(name[n]) < 0x80; ++n)
            buffer[n] = static_cast<wchar_t>(name[n]);
        if (n == name.size()) return Intern(std::wstring_view(buffer, n));
    }
    std::wstring wide;
    DecodeArenaText(name, wide);
    return Intern(wide);
}

// A miss ends on a free slot, whose id of -1 is the result.
std::int32_t TagTable::Find(std::wstring_view name) const { return slots_[Probe(name, Hash(name))].id; }

// The view can go stale when Intern adds a name, because names_ may then move its strings.
std::wstring_view TagTable::Name(std::int32_t id) const {
    return (id >= 0 && id < Size()) ? std::wstring_view(names_[id]) : std::wstring_view{};
}

}  // namespace fin::ofx
