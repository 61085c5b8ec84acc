// Large buffers filled once, front to back (decoded text, the reader's nodes
// and transactions): backing them with huge pages where the system offers
// them on request saves most of the page faults of first touch.
#pragma once

#include <cstddef>

namespace platform {

// Advises huge pages for the whole 2 MiB pages inside [data, data + bytes);
// does nothing for small ranges or where the system has no such advice.
void AdviseHugePages(const void* data, std::size_t bytes);

}  // namespace platform
