#pragma once
#include "platform/core/ref.h"
#include "platform/math/quat.h"

namespace Quillway::Platform {
class Transform;
struct RayHit;
}  // namespace Quillway::Platform

namespace Quillway::Character {

class EnemyChecker;

// Makes a seated ally look as if it aims: after the frame's animation, it bends the spine bone
// up or down toward the aim point that the enemy checker found since the last late step, and
// points the gun straight at it. With no aim point (nothing found, a wall, a barrel, or no
// physics step since the last late step) both go back to their rotations at construction.
class AimingSystem {
public:
    AimingSystem(EnemyChecker* enemyChecker, Platform::Transform* gun, Platform::Transform* spineBone);
    ~AimingSystem();
    AimingSystem(const AimingSystem&) = delete;
    AimingSystem& operator=(const AimingSystem&) = delete;

    void LocalLateUpdate(float deltaTime);

    Platform::Transform* BodyTarget() const { return _bodyTarget.Get(); }

private:
    void OnRaycastHitEnemy(const Platform::RayHit& hit);

    Platform::Ref<Platform::Transform> _gun;
    Platform::Ref<Platform::Transform> _spineBone;
    Quat _gunStartRotation;
    Quat _spineBoneStartRotation;
    Platform::Ref<Platform::Transform> _bodyTarget;
    Platform::Ref<EnemyChecker> _enemyChecker;
};

}  // namespace Quillway::Character
