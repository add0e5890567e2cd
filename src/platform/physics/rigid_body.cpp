#include "platform/physics/rigid_body.h"

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics_slots.h"
#include "platform/physics/physics_world.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(RigidBody, "Platform.RigidBody");

namespace {
// Null covers both a missing slot and a body not yet in the world, so callers need just one test
// before falling back.
btRigidBody* Built(const BodySlot* s) { return s && s->inWorld ? s->rb.get() : nullptr; }
}  // namespace

RigidBody::~RigidBody() {
    if (world_) world_->Remove(*this);
}

void RigidBody::OnEnable() { GetScene().Module<PhysicsWorld>().Add(*this); }

void RigidBody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void RigidBody::MovePosition(Vec3 position) {
    if (!Finite(position)) {
        Log::Error("RigidBody::MovePosition on '" + Object().Name() + "' with a non-finite position: ignored.");
        return;
    }
    movePosition_ = position;
    hasMovePosition_ = true;
    moveTime_ = Time::GameTime();
}

void RigidBody::MoveRotation(Quat rotation) {
    if (!Finite(rotation) || Dot(rotation, rotation) < 1e-12f) {
        Log::Error("RigidBody::MoveRotation on '" + Object().Name() + "' with a non-finite or zero rotation: ignored.");
        return;
    }
    moveRotation_ = rotation.Normalized();
    hasMoveRotation_ = true;
    moveTime_ = Time::GameTime();
}

Vec3 RigidBody::Position() const {
    if (hasMovePosition_) return movePosition_;
    if (auto* rb = Built(slot_)) return FromBt(rb->getWorldTransform().getOrigin());
    return GetTransform().Position();
}

Quat RigidBody::Rotation() const {
    if (hasMoveRotation_) return moveRotation_;
    if (auto* rb = Built(slot_)) return FromBt(rb->getWorldTransform().getRotation());
    return GetTransform().Rotation();
}

void RigidBody::SetKinematic(bool kinematic) {
    // An unchanged value returns early, so the world is not asked to re-read the body for nothing.
    if (isKinematic == kinematic) return;
    isKinematic = kinematic;
    Refresh();
}

void RigidBody::SetUseGravity(bool gravity) {
    if (useGravity == gravity) return;
    useGravity = gravity;
    Refresh();
}

void RigidBody::Refresh() {
    if (world_) world_->MarkChanged(*this);
}

Vec3 RigidBody::Velocity() const {
    if (auto* rb = Built(slot_)) return FromBt(rb->getLinearVelocity());
    return hasVelocity_ ? velocity_ : Vec3{};
}

void RigidBody::SetVelocity(Vec3 velocity) {
    if (!Finite(velocity)) return;
    // A kinematic or unbuilt body falls through to the stored velocity; for a built kinematic one,
    // Velocity() still reports Bullet's value.
    if (auto* rb = Built(slot_); rb && !isKinematic) {
        rb->setLinearVelocity(ToBt(velocity));
        // Setting a velocity does not wake a sleeping Bullet body, so without this it could stay
        // at rest.
        rb->activate(true);
        return;
    }
    velocity_ = velocity;
    hasVelocity_ = true;
}

Vec3 RigidBody::AngularVelocity() const {
    if (auto* rb = Built(slot_)) return FromBt(rb->getAngularVelocity());
    return {};
}

void RigidBody::AddForce(Vec3 force) {
    if (!Finite(force)) return;
    if (auto* rb = Built(slot_); rb && !isKinematic) {
        rb->applyCentralForce(ToBt(force));
        rb->activate(true);
    }
}

bool RigidBody::IsSleeping() const {
    auto* rb = Built(slot_);
    // Kinematic and unbuilt bodies report false, even when Bullet has nothing active for them.
    return rb && !isKinematic && !rb->isActive();
}

}  // namespace Quillway::Platform

namespace Quillway::Platform {

void RigidBody::HashState(StateHasher& hasher) const {
    Vec3 p = Position(), v = Velocity(), w = AngularVelocity();
    Quat q = Rotation();
    // The hash takes 13 floats in a fixed order: position 3, rotation 4, velocity 3, spin 3.
    // Pending move requests count, since Position() and Rotation() return them first.
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) hasher.Float(f);
}

}  // namespace Quillway::Platform
