/*
 * Turns the authored box size and the object's scale into a Bullet box shape, and mixes the size
 * into the key that reveals run-time edits.
 */
#include "platform/physics/box_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/content/reflect.h"
#include "platform/physics/physics_slots.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(BoxCollider, "Platform.BoxCollider");

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Base<Collider>().Field("size", &BoxCollider::size); }

BuiltShape BoxCollider::BuildShape(Vec3 scale, bool) const {
    // Bullet takes half edges. Extent drops the sign and keeps each between 0.001 and 100000: size
    // 2 at scale -3 gives 3, size 0 gives 0.001.
    Vec3 half{Extent(size.x * scale.x * 0.5f), Extent(size.y * scale.y * 0.5f), Extent(size.z * scale.z * 0.5f)};
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps the margin inside the box; thin boxes need a thinner one.
    box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    BuiltShape out;
    out.shape = std::move(box);
    return out;
}

uint64_t BoxCollider::ShapeKey() const { return KeyMixer{}.Add(Collider::ShapeKey()).Add(size).h; }

}  // namespace Quillway::Platform
