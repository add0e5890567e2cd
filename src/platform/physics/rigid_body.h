#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/state_hash.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

template <class T>
class TypeBuilder;
class PhysicsWorld;
struct BodySlot;

// A rigid body over the colliders on its object and its children. Dynamic bodies are moved by the
// physics (gravity, contacts) and their pose is written back to the transform after every step;
// kinematic bodies are moved only by move requests or by their transform, and push dynamic bodies
// without being pushed. The pose the body will take at the next step is visible at once through
// Position() and Rotation(), so that code moving a body each frame moves it at its own pace even
// in frames without a physics step.
class RigidBody : public Behaviour, public IHashedState {
public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    ~RigidBody() override;
    void OnEnable() override;
    void OnDisable() override;

    // Move and turn requests, applied at the next physics step (the latest request wins). A
    // kinematic body travels there during the step (pushing what is in the way); a dynamic body
    // is placed there and keeps its velocity.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    // The body's world pose: a pending move or turn request, else the simulated pose.
    Vec3 Position() const;
    Quat Rotation() const;

    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool gravity);
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;  // radians per second
    // The pose and velocities of the body, for the state hash.
    void HashState(StateHasher& hasher) const override;
    void AddForce(Vec3 force);  // applied during the next step
    bool IsSleeping() const;
    // Re-reads the authored fields (mass, damping, freeze flags) at the next step or query.
    void Refresh();

    template <class B>
    static void Describe(B& t) {
        t.Field("mass", &RigidBody::mass).Field("isKinematic", &RigidBody::isKinematic);
        t.Field("useGravity", &RigidBody::useGravity).Field("linearDamping", &RigidBody::linearDamping);
        t.Field("angularDamping", &RigidBody::angularDamping).Field("freezeRotationX", &RigidBody::freezeRotationX);
        t.Field("freezeRotationY", &RigidBody::freezeRotationY).Field("freezeRotationZ", &RigidBody::freezeRotationZ);
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    BodySlot* slot_ = nullptr;  // owned by the world while registered
    // Requests made before the body is built, and the current requests.
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vec3 movePosition_{};
    Quat moveRotation_{};
    double moveTime_ = 0;  // the game time of the latest request, which its pose stands for
    bool hasVelocity_ = false;
    Vec3 velocity_{};
};

}  // namespace Quillway::Platform
