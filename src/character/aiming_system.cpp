/*
 * Turns the enemy checker's ray hits into a pose of spine and gun. A hit stores or clears the
 * target, and the next late step uses it once and forgets it. The constructor subscribes to the
 * checker and the destructor unsubscribes, so the two must stay paired.
 */
#include "character/aiming_system.h"

#include "character/body_targer.h"
#include "character/enemy_checker.h"
#include "platform/core/transform.h"
#include "platform/physics/ray_hit.h"

namespace Quillway::Character {

AimingSystem::AimingSystem(EnemyChecker* enemyChecker, Platform::Transform* gun, Platform::Transform* spineBone)
    : _gun(gun), _spineBone(spineBone), _enemyChecker(enemyChecker) {
    if (gun) _gunStartRotation = gun->LocalRotation();
    if (spineBone) _spineBoneStartRotation = spineBone->LocalRotation();
    if (enemyChecker) enemyChecker->RaycastHit.Subscribe(this, &AimingSystem::OnRaycastHitEnemy);
}

AimingSystem::~AimingSystem() {
    if (_enemyChecker) _enemyChecker->RaycastHit.Unsubscribe(this, &AimingSystem::OnRaycastHitEnemy);
}

void AimingSystem::OnRaycastHitEnemy(const Platform::RayHit& hit) {
    auto* marker = hit.object ? hit.object->GetComponent<BodyTarger>() : nullptr;
    // A hit on something without the marker also clears a target found earlier.
    _bodyTarget = marker ? marker->TargetPoint() : nullptr;
}

void AimingSystem::LocalLateUpdate(float) {
    if (!_gun || !_spineBone) return;
    Platform::Transform* target = _bodyTarget.Get();
    if (!target) {
        _spineBone->SetLocalRotation(_spineBoneStartRotation);
        _gun->SetLocalRotation(_gunStartRotation);
        return;
    }
    Quat look = Quat::LookRotation(target->Position() - _gun->Position());
    // A fraction of 1 lands on the look itself; the spine takes its pitch and roll but keeps its
    // own yaw.
    Vec3 r = Quat::Slerp(_gun->Rotation(), look, 1).EulerAngles();
    _spineBone->SetRotation(Quat::Euler(r.x, _spineBone->EulerAngles().y, r.z));
    // Bending the spine moves a gun attached below it, so the direction is measured again.
    look = Quat::LookRotation(target->Position() - _gun->Position());
    _gun->SetRotation(Quat::Euler(Quat::Slerp(_gun->Rotation(), look, 15).EulerAngles()));
    _bodyTarget = nullptr;
}

}  // namespace Quillway::Character
