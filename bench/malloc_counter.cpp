#include "malloc_counter.h"

#include <atomic>
#include <cstddef>

// glibc's own entry points, which the definitions below pass every call on to.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
}

namespace {
std::atomic<long long> calls{0};  // the GL's worker threads allocate too
}

extern "C" void* malloc(std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

long long Quillway::Bench::MallocCalls() { return calls.load(std::memory_order_relaxed); }
