/*
 * Replaces the global operator new and delete so that C++ allocations are counted and, while a
 * trace runs, grouped by call stack. The new operators go through Allocate or AllocateAligned,
 * which raise the count and call Record before asking the C library for memory. Direct calls to
 * malloc are not seen. A trace is started, may be paused around code of no interest, and is
 * printed to stderr when stopped.
 */
#include "allocation_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Single-threaded counting is enough for the figures; relaxed atomics keep worker threads safe.
namespace {
// Never reset, so the cost of a piece of code is the difference between two readings.
std::atomic<long long> count{0};

// Call sites recorded while tracing, in fixed storage: recording must not allocate.
constexpr int kDepth = 32;
constexpr int kSites = 2048;
// One distinct call stack and how often it allocated. Only the first depth entries of frames have
// meaning.
struct Site {
    void* frames[kDepth];
    int depth;
    long long hits;
};
Site sites[kSites];
int siteCount = 0;
long long untraced = 0;  // allocations from further stacks once the table is full
bool tracing = false;
bool paused = false;
// Set while Record works: if backtrace itself allocates, the nested call returns at once instead
// of recursing. That allocation is still counted.
bool inTrace = false;

// Not inlined, so the stack always starts with this frame and the next is the allocating call.
__attribute__((noinline)) void Record() {
    if (!tracing || paused || inTrace) return;
    inTrace = true;
    void* frames[kDepth];
    // Keeps the innermost 32 frames at most, so deeper stacks that differ only further out share
    // one entry.
    int depth = backtrace(frames, kDepth);
    bool found = false;
    for (int i = 0; i < siteCount && !found; ++i)
        if (sites[i].depth == depth &&
            std::memcmp(sites[i].frames, frames, sizeof(void*) * static_cast<size_t>(depth)) == 0) {
            ++sites[i].hits;
            found = true;
        }
    // A full table still adds hits to the stacks it knows; only new ones go to untraced.
    if (!found && siteCount < kSites) {
        std::memcpy(sites[siteCount].frames, frames, sizeof frames);
        sites[siteCount].depth = depth;
        sites[siteCount].hits = 1;
        ++siteCount;
    } else if (!found) {
        ++untraced;
    }
    inTrace = false;
}

void* Allocate(std::size_t size) {
    count.fetch_add(1, std::memory_order_relaxed);
    Record();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    count.fetch_add(1, std::memory_order_relaxed);
    Record();
    auto a = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at 64 become (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

long long Quillway::Bench::Allocations() { return count.load(std::memory_order_relaxed); }

// Forgets the previous trace by resetting the counters. The pause setting and the total count are
// left as they are.
void Quillway::Bench::StartAllocationTrace() {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before tracing begins
    siteCount = 0;
    untraced = 0;
    tracing = true;
}

void Quillway::Bench::PauseAllocationTrace(bool pause) { paused = pause; }

void Quillway::Bench::StopAllocationTrace(bool print) {
    // Cleared first, so that allocations made while printing do not enter the table.
    tracing = false;
    if (!print) return;
    for (int i = 0; i < siteCount; ++i) {
        std::fprintf(stderr, "--- %lld allocation(s) from:\n", sites[i].hits);
        // backtrace_symbols_fd writes straight to the descriptor, so buffered text must go out
        // first to keep each heading above its stack.
        std::fflush(stderr);
        // Skips the frame of Record itself: a depth of 6 prints 5 lines.
        backtrace_symbols_fd(sites[i].frames + 1, sites[i].depth - 1, STDERR_FILENO);
    }
    if (untraced)
        std::fprintf(stderr, "--- %lld allocation(s) from stacks beyond the first %d (not shown)\n", untraced, kSites);
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow form must report failure as null; an exception leaving a noexcept function would end
// the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
// free accepts memory from both malloc and aligned_alloc, so each form of delete can ignore its
// size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
