#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world_impl.h"

namespace Quillway::Platform {

// A world pose for Bullet; a non-finite one (a broken transform) becomes the origin.
btTransform PhysicsWorld::Impl::SafePose(Vec3 p, Quat q) {
    if (Finite(p) && Finite(q)) return ToBt(p, q);
    return ToBt(Vec3{}, Quat::Identity());
}

btTransform PhysicsWorld::Impl::StandalonePose(const ColliderSlot& c) const {
    const Transform& t = c.collider->GetTransform();
    return SafePose(t.TransformPoint(c.collider->center), t.Rotation());
}

btTransform PhysicsWorld::Impl::ChildPose(const ColliderSlot& c, Vec3 bodyPos, Quat bodyRot) const {
    const Transform& t = c.collider->GetTransform();
    Quat inv = bodyRot.Inverse();
    Vec3 p = inv * (t.TransformPoint(c.collider->center) - bodyPos);
    return SafePose(p, (inv * t.Rotation()).Normalized());
}

void PhysicsWorld::Impl::SyncBodies() {
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        RigidBody& r = *b.body;
        if (BodyKey(r) != b.key) {
            if (r.isKinematic != b.kinematic) {
                // The shapes may depend on the mode (triangle meshes on dynamic bodies).
                for (auto& c : colliders)
                    if (c->body == &b) c->dirty = true;
            }
            b.rebuild = true;
            dirty = true;
            Flush();
        }
        if (!b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        Transform& t = r.GetTransform();
        int layer = r.Object().Layer() & 31;
        if (layer != b.layer) {
            b.layer = layer;
            RefreshProxy(&rb);
        }
        btTransform target = rb.getWorldTransform();
        bool moved = false, requested = false, placed = false;
        if (t.Version() != b.version) {
            if (Finite(t.Position()) && Finite(t.Rotation())) {
                target = ToBt(t.Position(), t.Rotation());
                moved = placed = true;
            } else {
                b.version = t.Version();
                Log::Error("RigidBody on '" + r.Object().Name() +
                           "': its transform is not finite; the body stays where it was.");
            }
        }
        if (r.hasMovePosition_) {
            target.setOrigin(ToBt(r.movePosition_));
            moved = requested = true;
        }
        if (r.hasMoveRotation_) {
            target.setRotation(ToBt(r.moveRotation_));
            moved = requested = true;
        }
        r.hasMovePosition_ = r.hasMoveRotation_ = false;
        b.firstStep = b.sampledFrame != Time::FrameCount();
        b.sampledFrame = Time::FrameCount();
        b.requested = requested && !placed;
        if (placed) {
            Teleported(b, FromBt(target.getOrigin()), FromBt(target.getRotation()));
        } else if (requested) {
            // A requested pose stands for the game time of its request. The first request after
            // a rest: the body stood at its last pose until the frame before.
            const double when = std::min(r.moveTime_, Time::FixedTime());
            if (!b.driven) b.to.time = std::min(b.to.time, when - Time::DeltaTime());
            Sampled(b, when, FromBt(target.getOrigin()), FromBt(target.getRotation()));
            b.driven = true;
        } else if (b.kinematic && b.firstStep) {
            // It stayed over the frame before; later steps of a frame add nothing, as no request
            // came between them.
            Sampled(b, Time::GameTime() - Time::DeltaTime(), b.to.position, b.to.rotation);
            b.driven = false;
        }
        if (!moved) continue;
        // A kinematic body gets its velocity for the step from Bullet, which compares this
        // pose with the one of the last step; a dynamic one is placed there.
        rb.setWorldTransform(target);
        if (!b.kinematic) {
            rb.setInterpolationWorldTransform(target);
            rb.activate(true);
        }
        if (requested) t.SetPositionAndRotation(FromBt(target.getOrigin()), FromBt(target.getRotation()));
        b.version = t.Version();
    }
}

void PhysicsWorld::Impl::SyncColliders() {
    bool anyMoved = false;
    owners.NewPass();
    for (auto& cp : colliders) {
        ColliderSlot& c = *cp;
        if (!c.built) continue;
        Collider& col = *c.collider;
        if (col.ShapeKey() != c.key) {
            c.dirty = true;
            dirty = true;
            continue;
        }
        int layer = col.Object().Layer() & 31;
        if (layer != c.layer) {
            c.layer = layer;
            if (c.object) RefreshProxy(c.object.get());
        }
        const Transform& t = col.GetTransform();
        unsigned v = t.Version();
        if (v == c.version) continue;
        c.version = v;
        if (!Finite(t.TransformPoint(col.center)) || !Finite(t.Rotation())) {
            Log::Error("Collider on '" + col.Object().Name() +
                       "': its transform is not finite; it stays where it was.");
            continue;
        }
        // A moved transform may also have a new parent, and with it a new body.
        bool reowned = false;
        if (const unsigned lineage = t.LineageVersion(); lineage != c.lineage) {
            c.lineage = lineage;
            reowned = FindOwner(col) != c.body;
        }
        if (!(Abs(t.LossyScale()) == c.scale) || reowned) {
            c.dirty = true;
            dirty = true;
            continue;
        }
        if (c.object) {
            if (!c.trigger && !c.body) anyMoved = c.moved = true;
            c.object->setWorldTransform(StandalonePose(c));
            world.updateSingleAabb(c.object.get());
        } else if (c.body && c.body->inWorld && c.childIndex >= 0 && &col.Object() != &c.body->body->Object()) {
            const Transform& bt = c.body->body->GetTransform();
            c.body->compound->updateChildTransform(c.childIndex, ChildPose(c, bt.Position(), bt.Rotation()));
            world.updateSingleAabb(c.body->rb.get());
        }
    }
    if (anyMoved) WakeTouchingMoved();
    Flush();
}

// WakeTouching for every stand-alone collider the sync moved, in one pass over the manifolds
// (one pass per moved collider grew with the square of a crowd's size).
void PhysicsWorld::Impl::WakeTouchingMoved() {
    auto moved = [](const btCollisionObject* o) {
        return o->getUserIndex() == kColliderSlot && static_cast<ColliderSlot*>(o->getUserPointer())->moved;
    };
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (moved(m->getBody0()))
            const_cast<btCollisionObject*>(m->getBody1())->activate();
        else if (moved(m->getBody1()))
            const_cast<btCollisionObject*>(m->getBody0())->activate();
    }
    for (auto& cp : colliders) cp->moved = false;
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (b.kinematic || !b.inWorld) continue;
        const btTransform& pose = b.rb->getWorldTransform();
        if (b.requested) {
            // Set down where it was asked to be, then stepped: still the request's moment.
            b.to.position = FromBt(pose.getOrigin());
            b.to.rotation = FromBt(pose.getRotation());
        } else if (!b.driven || b.firstStep) {
            Sampled(b, Time::FixedTime(), FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
            b.driven = false;
        }
        if (!b.rb->isActive()) continue;
        Transform& t = b.body->GetTransform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        b.version = t.Version();
    }
}

}  // namespace Quillway::Platform
