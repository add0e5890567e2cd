#include "platform/core/block_pool.h"

#include <mutex>
#include <new>

namespace Quillway::Platform::BlockPool {

namespace {

constexpr std::size_t kHeader = 16;  // the size class, keeping the blocks 16-byte aligned
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;  // used on the main thread; the lock costs little and keeps it safe
    FreeBlock* free[kClasses] = {};
};

// Never destroyed: blocks may be given back during the process's exit.
Pools& ThePools() {
    static Pools* pools = new Pools;
    return *pools;
}

}  // namespace

void* Take(std::size_t size) {
    std::size_t cls = (size + kGrain - 1) / kGrain;
    if (cls == 0) cls = 1;
    if (cls <= kClasses) {
        Pools& p = ThePools();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (FreeBlock* block = p.free[cls - 1]) {
            p.free[cls - 1] = block->next;
            return block;
        }
    }
    const std::size_t bytes = cls <= kClasses ? cls * kGrain : size;
    auto* raw = static_cast<unsigned char*>(::operator new(kHeader + bytes));
    *reinterpret_cast<std::size_t*>(raw) = cls <= kClasses ? cls : 0;
    return raw + kHeader;
}

void Give(void* block) {
    if (!block) return;
    unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
    const std::size_t cls = *reinterpret_cast<std::size_t*>(raw);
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

}  // namespace Quillway::Platform::BlockPool
