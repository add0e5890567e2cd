#pragma once
#include "path/i_raycastable.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Path {

// The camera's screen ray caster: hits through the finger, against the layers of the mask.
class ICameraRaycaster : public IRaycastable {
public:
    // Replaces the layers the ray can hit; until called the mask is empty and every cast misses.
    virtual void SetLayerMask(LayerBits mask) = 0;
};

}  // namespace Quillway::Path
