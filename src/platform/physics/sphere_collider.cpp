/*
 * Builds the Bullet sphere for a collider from its radius and the object's scale, and mixes that
 * radius into the base collider's shape key.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/content/reflect.h"
#include "platform/physics/physics_slots.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(SphereCollider, "Platform.SphereCollider");

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius);
}

BuiltShape SphereCollider::BuildShape(Vec3 scale, bool) const {
    // Mirroring does not matter: a scale of (1, -3, 2) gives s = 3, so a radius of 0.5 passes 1.5
    // to Extent.
    float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    BuiltShape out;
    out.shape = std::make_unique<btSphereShape>(Extent(radius * s));
    return out;
}

uint64_t SphereCollider::ShapeKey() const { return KeyMixer{}.Add(Collider::ShapeKey()).Add(radius).h; }

}  // namespace Quillway::Platform
