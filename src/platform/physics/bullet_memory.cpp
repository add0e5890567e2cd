// Bullet's memory: its allocations come from the engine's block pool. A block Bullet frees (a
// broadphase tree node when an object starts or stops moving, the child list of a new pair's
// algorithm, a solver array) is handed out again, so a steady step does not reach the system
// allocator. Installed before main, so every block Bullet frees came from the pool.
#include <LinearMath/btAlignedAllocator.h>

#include "platform/core/block_pool.h"

namespace Quillway::Platform {

namespace {

[[maybe_unused]] const bool installed = (btAlignedAllocSetCustom(BlockPool::Take, BlockPool::Give), true);

}  // namespace

}  // namespace Quillway::Platform
