#pragma once
#include "platform/core/event.h"

namespace Quillway::Platform {
struct RayHit;
}

namespace Quillway::Path {

// A source of screen-ray hits: subscribe to RaycastHit to receive each hit (point, normal, the
// collider and its scene object). The path drawer is the one subscriber in a level.
class IRaycastable {
public:
    virtual ~IRaycastable() = default;
    virtual Platform::Event<const Platform::RayHit&>& RaycastHit() = 0;
};

}  // namespace Quillway::Path
