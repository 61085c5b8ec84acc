#include "platform/memory.h"

namespace platform {

namespace {
thread_local int g_recoverableDepth = 0;
}  // namespace

RecoverableAllocations::RecoverableAllocations() { ++g_recoverableDepth; }
RecoverableAllocations::~RecoverableAllocations() { --g_recoverableDepth; }

bool AllocationFailureIsRecoverable() { return g_recoverableDepth > 0; }

}  // namespace platform
