#pragma once
#include "platform/physics/collider.h"

namespace Quillway::Platform {

// A box of `size` (full edge lengths in the object's local space) around `center`.
class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};

    BuiltShape BuildShape(Vec3 scale, bool onDynamicBody) const override;
    uint64_t ShapeKey() const override;

    static void Describe(TypeBuilder<BoxCollider>& t);
};

}  // namespace Quillway::Platform
