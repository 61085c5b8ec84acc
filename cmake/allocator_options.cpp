// Linked into the programs only (see OstrillaAllocator.cmake).
//
// mimalloc backs its segments with transparent huge pages, which saves most of
// the page faults of a large statement's first touch.
//
// mimalloc's own operator new ends the process when memory runs out and no
// new-handler is set; the one here keeps the standard behaviour (call the
// handler, else throw std::bad_alloc) over mimalloc's malloc, so that running
// out of memory while reading a file stays an error the reader reports. The
// deletes of mimalloc, and of the C++ library, free the same memory.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

__attribute__((constructor)) void UseLargePages() { mi_option_enable(mi_option_large_os_pages); }

void* Allocate(std::size_t n, std::size_t alignment) {
    if (n == 0) n = 1;
    for (;;) {
        void* p = alignment ? mi_malloc_aligned(n, alignment) : mi_malloc(n);
        if (p) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t n, std::size_t alignment) noexcept {
    try {
        return Allocate(n, alignment);
    } catch (...) { return nullptr; }
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n, 0); }
void* operator new[](std::size_t n) { return Allocate(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, std::size_t(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n, std::size_t(a));
}
void operator delete(void* p) noexcept { mi_free(p); }
void operator delete[](void* p) noexcept { mi_free(p); }
void operator delete(void* p, std::size_t) noexcept { mi_free(p); }
void operator delete[](void* p, std::size_t) noexcept { mi_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { mi_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { mi_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(p); }
