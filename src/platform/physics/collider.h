#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

class btCollisionShape;
class btTriangleMesh;

namespace Quillway::Platform {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class RigidBody;
struct ColliderSlot;

// The Bullet shape of a collider, with whatever data the shape refers to.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    BuiltShape();
    BuiltShape(BuiltShape&&) noexcept;
    BuiltShape& operator=(BuiltShape&&) noexcept;
    ~BuiltShape();
};

// The base of the collider components (box, sphere, capsule, mesh). A collider belongs to the
// RigidBody on its own object or on the nearest parent (the body's compound shape); without one
// it is static. It takes part in the physics while it is active and enabled, from its enable step
// to its disable step. The authored fields are read when the world next steps or is queried; after
// changing them at run time call Refresh(). Its object's layer decides what it collides with.
class Collider : public Behaviour {
public:
    bool isTrigger = false;  // a volume that reports enter and leave instead of colliding
    Vec3 center{};           // offset of the shape in the object's local space

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    // The body this collider belongs to, or nullptr for a static collider.
    RigidBody* AttachedRigidBody() const;
    // Rebuilds the shape from the authored fields at the next step or query.
    void Refresh();
    void SetTrigger(bool trigger) {
        isTrigger = trigger;
        Refresh();
    }

    // For the physics world: the shape at the given world scale of the object. An empty result
    // means the collider has no usable shape (it then takes no part).
    virtual BuiltShape BuildShape(Vec3 scale, bool onDynamicBody) const = 0;
    // For the physics world: changes whenever a field that shapes the collider changes, so that
    // edits made at run time are picked up at the next step (mesh data: call Refresh()).
    virtual uint64_t ShapeKey() const;

    template <class B>
    static void Describe(B& t) {
        t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    ColliderSlot* slot_ = nullptr;  // owned by the world while registered
};

}  // namespace Quillway::Platform
