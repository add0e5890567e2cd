#pragma once
#include "platform/core/ref.h"

namespace Quillway::Character {

class Gun;
class IShooterAnimationSystem;

// Paces a gun: while its owner's AI allows shooting, one shot (with the shooting animation)
// each time `fireRate` seconds of game time have passed, counted by the owner's UpdateLocal.
// Time keeps counting while shooting is off, so the first shot after a long pause comes at
// once; time beyond the interval is dropped, so the real interval rounds up to whole frames.
class ShootingSystem {
public:
    ShootingSystem(IShooterAnimationSystem* animationSystem, Gun* gun, float fireRate);

    void CanShoot(bool state) { _canShoot = state; }
    void UpdateLocal(float deltaTime);

    bool ShootingAllowed() const { return _canShoot; }
    float FireRate() const { return _fireRate; }

protected:
    void Shoot();

private:
    Platform::Ref<Gun> _gun;
    float _fireRate;
    float _accumulatedTime = 0;
    bool _canShoot = false;
    IShooterAnimationSystem* _animationSystem;
};

}  // namespace Quillway::Character
