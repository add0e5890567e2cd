/*
 * Builds a Bullet capsule along one local axis from radius, total height and object scale, and
 * keys those fields so that edits are noticed.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/content/reflect.h"
#include "platform/physics/physics_slots.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(CapsuleCollider, "Platform.CapsuleCollider");

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>().Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

BuiltShape CapsuleCollider::BuildShape(Vec3 scale, bool) const {
    // A direction outside 0 to 2 falls back to y, which also keeps the subscripts below in range.
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    float along = s[axis];
    // A capsule stays round, so the larger of the two cross-axis scales widens it.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Radius 0.5 and height 2 at scale 1 leave a straight part of 2 - 1 = 1. With a cross scale of
    // 2 the radius is 1 and the straight part 0, which is a sphere.
    float r = Extent(radius * across);
    // Bullet's height is the straight part between the two caps.
    float straight = std::max(Extent(height * along) - 2.0f * r, 0.0f);
    BuiltShape out;
    if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (axis == 2)
        out.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    else
        out.shape = std::make_unique<btCapsuleShape>(r, straight);
    return out;
}

uint64_t CapsuleCollider::ShapeKey() const {
    return KeyMixer{}.Add(Collider::ShapeKey()).Add(radius).Add(height).Add(direction).h;
}

}  // namespace Quillway::Platform
