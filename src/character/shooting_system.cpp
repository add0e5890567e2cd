/*
 * Adds up frame time and, when a shot is due, triggers the animation and then the gun, either of
 * which may be absent.
 */
#include "character/shooting_system.h"

#include "character/i_shooter_animation_system.h"
#include "combat/gun.h"

namespace Quillway::Character {

ShootingSystem::ShootingSystem(IShooterAnimationSystem* animationSystem, Gun* gun, float fireRate)
    : _gun(gun), _fireRate(fireRate), _animationSystem(animationSystem) {}

void ShootingSystem::UpdateLocal(float deltaTime) {
    _accumulatedTime += deltaTime;
    if (_canShoot && _accumulatedTime >= _fireRate) {
        Shoot();
        // With fireRate 0.5 and frames of 0.2, the third frame reaches 0.6 and fires; counting
        // restarts at 0, not 0.1.
        _accumulatedTime = 0;
    }
}

void ShootingSystem::Shoot() {
    if (_animationSystem) _animationSystem->Shoot();
    if (_gun) _gun->Shoot();
}

}  // namespace Quillway::Character
