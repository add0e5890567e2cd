#pragma once

namespace Quillway::Platform {
class Transform;
}
namespace Quillway::Model::Character {
class AllyConfigData;
}
namespace Quillway::Input {
class IImprovedTouchpad;
}

namespace Quillway::Character {
class IShooterAnimationSystem;
class ShootingSystem;
}  // namespace Quillway::Character

namespace Quillway::Character::PluggableAI {

// All that the ally's actions and decisions may see of the ally. Pausing comes from the
// controller's other base, ICharacterStateController; this interface does not repeat it, so that
// the controller holds one pausing interface and lookups of it stay unambiguous.
class IAllyStateController {
public:
    virtual ~IAllyStateController() = default;
    virtual const Model::Character::AllyConfigData& Data() const = 0;
    virtual Platform::Transform& Transform() const = 0;
    virtual IShooterAnimationSystem* AnimationSystem() const = 0;
    virtual Input::IImprovedTouchpad* Touchpad() const = 0;
    virtual ShootingSystem* GetShootingSystem() const = 0;
    virtual float PreviouseDesiredHorizontalRotation() const = 0;
    virtual void SetPreviouseDesiredHorizontalRotation(float value) = 0;
    virtual bool PickUpped() const = 0;
    virtual bool ResponseToInput() const = 0;
    virtual Platform::Transform* Camera() const = 0;
    virtual Platform::Transform* Boss() const = 0;
    virtual bool BossAttack() const = 0;
    virtual void SetBossAttack(bool value) = 0;
    virtual void Init(const Model::Character::AllyConfigData& data, IShooterAnimationSystem* animationSystem,
                      Platform::Transform* targetCar, Input::IImprovedTouchpad* touchpad,
                      ShootingSystem* shootingSystem, Platform::Transform* camera, Platform::Transform* boss) = 0;
    virtual void OnPickUp() = 0;
    virtual void ActivateResponseToInput() = 0;
    virtual void StopShooting() = 0;
};

}  // namespace Quillway::Character::PluggableAI
