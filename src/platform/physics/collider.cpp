/*
 * Ties a collider's life to the scene's PhysicsWorld: enabling adds it, disabling or destroying
 * removes it, and in between Refresh marks it as changed.
 */
#include "platform/physics/collider.h"

#include "platform/core/scene.h"
#include "platform/physics/physics_slots.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Platform {

// Defined here because the header only forward-declares the Bullet types, and unique_ptr needs
// them complete to delete them.
BuiltShape::BuiltShape() = default;
BuiltShape::BuiltShape(BuiltShape&&) noexcept = default;
BuiltShape& BuiltShape::operator=(BuiltShape&&) noexcept = default;
BuiltShape::~BuiltShape() = default;

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() { GetScene().Module<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

RigidBody* Collider::AttachedRigidBody() const {
    if (world_) return world_->OwnerOf(*this);
    // Without a world to ask, walks up from the collider's own object; the nearest body wins.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* rb = t->Owner().GetComponent<RigidBody>()) return rb;
    return nullptr;
}

void Collider::Refresh() {
    if (world_) world_->MarkChanged(*this);
}

uint64_t Collider::ShapeKey() const { return KeyMixer{}.Add(isTrigger).Add(center).h; }

}  // namespace Quillway::Platform
