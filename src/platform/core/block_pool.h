#pragma once
#include <cstddef>

namespace Quillway::Platform {

// Small blocks from size-class free lists kept for the process's life: a block given back is
// handed out again, so what a level makes and drops (Bullet's tree nodes and work arrays, event
// subscriptions) reaches the system allocator only when more blocks of a size are held than ever
// before. The lists grow through operator new, where an allocation counter sees them. Blocks up
// to 1 KiB, 16-byte aligned; larger ones go to operator new and back. Safe from any thread.
namespace BlockPool {
void* Take(std::size_t size);
void Give(void* block);  // a block of Take, or nullptr
}  // namespace BlockPool

// A standard allocator over the pool, for the containers of code that runs in steady frames.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "the pool's blocks are 16-byte aligned");
        return static_cast<T*>(BlockPool::Take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) { BlockPool::Give(p); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace Quillway::Platform
