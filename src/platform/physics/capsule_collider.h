#pragma once
#include "platform/physics/collider.h"

namespace Quillway::Platform {

// A capsule around `center` along the local axis `direction` (0 x, 1 y, 2 z): `height` is the
// full length including both caps, never less than twice the radius.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    BuiltShape BuildShape(Vec3 scale, bool onDynamicBody) const override;
    uint64_t ShapeKey() const override;

    static void Describe(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace Quillway::Platform
