// Large reader buffers (the tree's nodes and texts, a statement's transactions)
// are filled once, front to back. Backing them with huge pages where the system
// offers them on request saves most of the page faults of first touch.
#pragma once

#include <cstddef>

namespace fin::ofx {

// Advises huge pages for the whole 2 MiB pages inside [data, data + bytes);
// does nothing for small ranges or where the system has no such advice.
void AdviseHugePages(const void* data, std::size_t bytes);

}  // namespace fin::ofx
