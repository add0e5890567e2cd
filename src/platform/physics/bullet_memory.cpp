// Bullet's memory: its allocations come from size-class free lists kept for the process's life.
// A block Bullet frees (a broadphase tree node when an object starts or stops moving, the child
// list of a new pair's algorithm, a solver array) is handed out again, so a steady step does not
// reach the system allocator; the lists grow through operator new, where an allocation counter
// sees them. Installed before main, so every block Bullet frees came from here.
#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <mutex>
#include <new>

namespace Quillway::Platform {

namespace {

constexpr size_t kHeader = 16;  // the size class, keeping the blocks 16-byte aligned
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;  // blocks up to 1 KiB; larger ones go to operator new and back

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;  // Bullet is used on the main thread; the lock costs little and keeps it safe
    FreeBlock* free[kClasses] = {};
};

// Never destroyed: Bullet may free blocks during the process's exit.
Pools& ThePools() {
    static Pools* pools = new Pools;
    return *pools;
}

void* Allocate(size_t size) {
    size_t cls = (size + kGrain - 1) / kGrain;
    if (cls == 0) cls = 1;
    if (cls <= kClasses) {
        Pools& p = ThePools();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (FreeBlock* block = p.free[cls - 1]) {
            p.free[cls - 1] = block->next;
            return block;
        }
    }
    const size_t bytes = cls <= kClasses ? cls * kGrain : size;
    auto* raw = static_cast<unsigned char*>(::operator new(kHeader + bytes));
    *reinterpret_cast<size_t*>(raw) = cls <= kClasses ? cls : 0;
    return raw + kHeader;
}

void Free(void* block) {
    if (!block) return;
    unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
    const size_t cls = *reinterpret_cast<size_t*>(raw);
    if (cls == 0) {
        ::operator delete(raw);
        return;
    }
    Pools& p = ThePools();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto* f = static_cast<FreeBlock*>(block);
    f->next = p.free[cls - 1];
    p.free[cls - 1] = f;
}

[[maybe_unused]] const bool installed = (btAlignedAllocSetCustom(Allocate, Free), true);

}  // namespace

}  // namespace Quillway::Platform
