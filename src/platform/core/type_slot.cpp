#include "platform/core/type_slot.h"

#include <atomic>

namespace Quillway::Platform {

std::size_t NextTypeSlot(TypeFamily family) {
    static std::atomic<std::size_t> next[static_cast<int>(TypeFamily::Count)];
    return next[static_cast<int>(family)]++;
}

}  // namespace Quillway::Platform
