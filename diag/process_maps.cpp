/*
 * Turns the text of /proc/self/maps into a table of mapped files plus the one region around a
 * probe address. Read cuts the byte stream into lines and hands them to TakeLine, which fills the
 * caller's module array and name pool; FindModule then searches that array. Read starts the table
 * and the pool over, so module pointers and names taken from an earlier Read no longer hold.
 */
#include "diag/process_maps.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace diag {
namespace {

// Leaves p at the first character that is no hex digit, so the caller can test the separator:
// "7f-" gives 127 with p at '-'. No digits give 0.
std::uint64_t ParseHex(const char*& p, const char* end) {
    std::uint64_t value = 0;
    for (; p < end; ++p) {
        const char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        value = value << 4 | digit;
    }
    return value;
}

// Moves past one blank-separated field and the blanks after it.
void SkipField(const char*& p, const char* end) {
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
}

bool SameName(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    if (aLength != bLength) return false;
    for (std::size_t i = 0; i < aLength; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// A line: "start-end perms offset dev inode    path".
void ProcessMaps::TakeLine(const char* line, std::size_t length, std::uint64_t probe) {
    const char* p = line;
    const char* end = line + length;
    const std::uint64_t start = ParseHex(p, end);
    if (p >= end || *p != '-') return;
    ++p;
    const std::uint64_t stop = ParseHex(p, end);
    while (p < end && *p == ' ') ++p;
    const bool readable = p < end && *p == 'r';
    for (int field = 0; field < 4; ++field) SkipField(p, end);  // perms, offset, dev, inode

    // Done before the path check, because a stack mapping has no file path and would be left out
    // below. The stop address itself lies outside the region.
    if (probe >= start && probe < stop) probe_ = {start, stop, readable};

    if (p >= end || *p != '/') return;  // anonymous and pseudo mappings are no modules
    const std::size_t nameLength = static_cast<std::size_t>(end - p);
    // Joining comes before the storage check, so the last module can still grow when the array is
    // full. Anonymous lines between two mappings of a file do not break the join.
    if (count_ > 0) {
        MappedModule& last = modules_[count_ - 1];
        if (SameName(names_ + last.nameOffset, last.nameLength, p, nameLength) && start >= last.end) {
            last.end = stop;
            return;
        }
    }
    if (count_ >= maxModules_ || namesUsed_ + nameLength + 1 > namesCap_) return;
    MappedModule& m = modules_[count_++];
    m.base = start;
    m.end = stop;
    m.nameOffset = static_cast<std::uint32_t>(namesUsed_);
    m.nameLength = static_cast<std::uint32_t>(nameLength);
    for (std::size_t i = 0; i < nameLength; ++i) names_[namesUsed_++] = p[i];
    names_[namesUsed_++] = '\0';
}

bool ProcessMaps::Read(std::uint64_t probe) {
    count_ = 0;
    namesUsed_ = 0;
    probe_ = {};
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[4096];
    char line[PATH_MAX + 256];
    std::size_t used = 0;
    bool ok = true;
    // A read may end in the middle of a line, so line and used carry over to the next chunk.
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Lines taken before the failure stay in the table although the result is false.
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                TakeLine(line, used, probe);
                used = 0;
            } else if (used < sizeof line) {
                line[used++] = chunk[i];  // the rest of an overlong line is dropped
            }
        }
    }
    if (used > 0) TakeLine(line, used, probe);
    close(fd);
    return ok;
}

// A joined module spans the gaps between its mappings, so an address in such a gap is found too.
const MappedModule* ProcessMaps::FindModule(std::uint64_t address) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (address >= modules_[i].base && address < modules_[i].end) return &modules_[i];
    return nullptr;
}

}  // namespace diag
