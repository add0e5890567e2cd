#pragma once
#include "platform/physics/collider.h"

namespace Quillway::Platform {

// A sphere of `radius` around `center`; the largest axis of the object's scale scales it.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    BuiltShape BuildShape(Vec3 scale, bool onDynamicBody) const override;
    uint64_t ShapeKey() const override;

    static void Describe(TypeBuilder<SphereCollider>& t);
};

}  // namespace Quillway::Platform
