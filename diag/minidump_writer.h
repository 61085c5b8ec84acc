// Writes a crash dump in the Minidump layout (header "MDMP", stream directory;
// streams: system information, the failing thread with its x86-64 register
// context and a window of its stack, thread information, memory list, modules
// from /proc/self/maps, and the signal as the exception), so that standard
// minidump readers can open it. Everything it needs at crash time is prepared
// beforehand; the writing itself uses raw system calls and static storage only.
#pragma once

#include <sys/types.h>
#include <ucontext.h>

#include <cstdint>

namespace diag {

struct CrashContext {
    const ucontext_t* context = nullptr;  // registers of the failing thread; required
    int signal = 0;                       // 0: no exception stream
    int signalCode = 0;                   // si_code
    std::uint64_t faultAddress = 0;       // si_addr
    std::uint32_t threadId = 0;
};

// Caches the system facts that the dump records (kernel version, processor);
// call outside signal context before the first dump.
void PrepareMinidumpWriter();

// Writes the dump to an open file. Async-signal-safe; a second writer running
// at the same moment fails instead of waiting.
bool WriteMinidump(int fd, const CrashContext& crash);

// Sizes that readers check.
inline constexpr std::uint32_t kMinidumpSignature = 0x504D444D;  // "MDMP"
inline constexpr std::uint32_t kMinidumpVersion = 0xA793;
inline constexpr std::uint32_t kAmd64ContextSize = 1232;
inline constexpr std::uint64_t kStackWindowBytes = 64 * 1024;

}  // namespace diag
