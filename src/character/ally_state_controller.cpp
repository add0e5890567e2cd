#include "character/ally_state_controller.h"

#include "character/shooting_system.h"

namespace Quillway::Character::PluggableAI {

void AllyStateController::Init(const Model::Character::AllyConfigData& data, IShooterAnimationSystem* animationSystem,
                               Platform::Transform* targetCar, Input::IImprovedTouchpad* touchpad,
                               ShootingSystem* shootingSystem, Platform::Transform* camera, Platform::Transform* boss) {
    CharacterStateController::Init(targetCar);
    // Held by address, so the record must outlive the controller; setting it also lets Start and
    // Update run the machine.
    _data = &data;
    _animationSystem = animationSystem;
    _touchpad = touchpad;
    _shootingSystem = shootingSystem;
    _camera = camera;
    _boss = boss;
}

void AllyStateController::StopShooting() {
    // RotateWithInputAndShootAction opens the gate again when it begins.
    if (_shootingSystem) _shootingSystem->CanShoot(false);
}

}  // namespace Quillway::Character::PluggableAI
