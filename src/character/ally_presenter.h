#pragma once
#include <memory>

#include "car/i_pickupable.h"
#include "character/character_presenter.h"
#include "platform/core/event.h"

namespace Quillway::Input {
class IImprovedTouchpad;
}
namespace Quillway::Model::Character {
class AllyConfigData;
}

namespace Quillway::Character {

class AimingSystem;
class EnemyChecker;
class Gun;
class ShooterAnimationSystem;
class ShootingSystem;
namespace PluggableAI {
class IAllyStateController;
}

// An ally: it waits at its mark, runs to the car, rides in the trunk and shoots while the player
// drags. The level root drives it through Init and the level's milestones; the car's trunk seats,
// loses or discards it as an IPickupable; a seated ally passes every hit on to the car.
class AllyPresenter : public CharacterPresenter, public Car::IPickupable {
public:
    AllyPresenter();
    ~AllyPresenter() override;

    void Init(const Model::Character::AllyConfigData& data, Platform::Transform* carTarget,
              Input::IImprovedTouchpad* touchpad, Platform::Transform* boss);
    void UnpauseAI() override;
    void OnCarPathCreated();
    void OnCarEndPointReached();
    void OnBossDeath();

    void Kill() override;
    void TakeDamage(int damage) override;

    Quat Rotation() const override;
    Platform::Collider* Collider() const override;
    Platform::Event<IPickupable*>& Destroyed() override { return _destroyed; }
    Platform::Event<int>& Damaged() override { return _damaged; }
    void Utilize() override { CharacterPresenter::Utilize(); }
    void Lose() override;
    void PickUp(Platform::Transform& point, Quat rotation) override;

    bool IsPickUpped() const { return _pickUpped; }
    ShootingSystem* GetShootingSystem() const { return _shootingSystem.get(); }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    static void Describe(Platform::TypeBuilder<AllyPresenter>& t);

    Platform::Ref<Gun> gun;                        // authored; its object is inactive until seated
    Platform::Ref<Platform::Transform> spineBone;  // authored; bent by the aiming system

protected:
    void OnDied() override;

private:
    std::unique_ptr<ShootingSystem> _shootingSystem;
    std::unique_ptr<ShooterAnimationSystem> _shooterAnimationSystem;
    Platform::Event<IPickupable*> _destroyed;
    Platform::Event<int> _damaged;
    Platform::Ref<Platform::Transform> _fixPoint;
    PluggableAI::IAllyStateController* _stateControllerAlly = nullptr;
    bool _pickUpped = false;
    Input::IImprovedTouchpad* _touchpad = nullptr;
    std::unique_ptr<AimingSystem> _aimingSystem;
    Platform::Ref<EnemyChecker> _enemyChecker;
};

}  // namespace Quillway::Character
