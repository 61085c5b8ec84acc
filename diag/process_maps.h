// The process's memory map (/proc/self/maps) read with raw read calls into
// storage that the caller provides, so that a crash handler can list the
// loaded modules and find the stack without allocating.
#pragma once

#include <cstddef>
#include <cstdint>

namespace diag {

// One mapped file: consecutive mappings of the same path joined.
struct MappedModule {
    std::uint64_t base = 0;        // start of its first mapping
    std::uint64_t end = 0;         // end of its last mapping
    std::uint32_t nameOffset = 0;  // into the name pool, NUL-terminated
    std::uint32_t nameLength = 0;
};

struct MemoryRegion {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // 0 when no region was found
    bool readable = false;
};

class ProcessMaps {
public:
    ProcessMaps(MappedModule* modules, std::size_t maxModules, char* names, std::size_t namesCapacity)
        : modules_(modules), maxModules_(maxModules), names_(names), namesCap_(namesCapacity) {}

    // Reads the map; `probe` is an address whose mapping is kept (the stack
    // pointer). Modules beyond the storage are dropped. Async-signal-safe.
    bool Read(std::uint64_t probe);

    std::size_t moduleCount() const { return count_; }
    const MappedModule& module(std::size_t i) const { return modules_[i]; }
    const char* name(const MappedModule& m) const { return names_ + m.nameOffset; }
    const MemoryRegion& probeRegion() const { return probe_; }
    // The module whose range holds the address, or null.
    const MappedModule* FindModule(std::uint64_t address) const;

private:
    void TakeLine(const char* line, std::size_t length, std::uint64_t probe);

    MappedModule* modules_;
    std::size_t maxModules_;
    char* names_;
    std::size_t namesCap_;
    std::size_t count_ = 0;
    std::size_t namesUsed_ = 0;
    MemoryRegion probe_;
};

}  // namespace diag
