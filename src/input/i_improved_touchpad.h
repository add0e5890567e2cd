#pragma once
#include "platform/core/event.h"
#include "platform/math/vec2.h"

namespace Quillway::Input {

// The level's touch pad as the ray caster, the camera and the allies see it: the drag of this
// frame, whether a finger holds the pad, and the press and release moments.
class IImprovedTouchpad {
public:
    virtual ~IImprovedTouchpad() = default;
    virtual Vec2 PointerDelta() const = 0;
    virtual bool PointerHolding() const = 0;
    virtual Platform::Event<>& PointerDown() = 0;
    virtual Platform::Event<>& PointerUp() = 0;
};

}  // namespace Quillway::Input
