/*
 * Offers large buffers to the kernel as huge-page candidates, and keeps a per-thread count of live
 * guard objects that marks code able to survive a failed allocation.
 */
#include "platform/memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

void AdviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    // Start rounds up and end rounds down: 1 to 5 MiB advises only 2 to 4 MiB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice only
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {
thread_local int g_recoverableDepth = 0;
}  // namespace

RecoverableAllocations::RecoverableAllocations() { ++g_recoverableDepth; }
RecoverableAllocations::~RecoverableAllocations() { --g_recoverableDepth; }

bool AllocationFailureIsRecoverable() { return g_recoverableDepth > 0; }

}  // namespace platform
