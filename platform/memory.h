// Memory: huge-page advice for large buffers filled once, front to back
// (decoded text, the reader's nodes and transactions), which saves most of the
// page faults of first touch; and stretches of code that recover from running
// out of memory. Reading or writing a statement file catches std::bad_alloc
// and reports "not enough memory"; the process-wide new-handler, which would
// end the process on a failed allocation, asks AllocationFailureIsRecoverable
// first and throws std::bad_alloc instead while such a stretch runs on the
// failing thread.
#pragma once

#include <cstddef>

namespace platform {
// Advises huge pages for the whole 2 MiB pages inside [data, data + bytes);
// does nothing for small ranges or where the system has no such advice.
void AdviseHugePages(const void* data, std::size_t bytes);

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
