// Stretches of code that recover from running out of memory. Reading or
// writing a statement file catches std::bad_alloc and reports "not enough
// memory"; a process-wide new-handler that would end the process on a failed
// allocation asks AllocationFailureIsRecoverable first and throws
// std::bad_alloc instead while such a stretch runs on the failing thread.
#pragma once

namespace platform {

class RecoverableAllocations {
public:
    RecoverableAllocations();
    ~RecoverableAllocations();
    RecoverableAllocations(const RecoverableAllocations&) = delete;
    RecoverableAllocations& operator=(const RecoverableAllocations&) = delete;
};

// True while a RecoverableAllocations lives on this thread.
bool AllocationFailureIsRecoverable();

}  // namespace platform
