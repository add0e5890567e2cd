#pragma once
#include <memory>

#include "character/character_presenter.h"
#include "character/enemy_state_controller.h"
#include "platform/content/reflect.h"
#include "platform/core/ref.h"

namespace Quillway::Model::Character {
class ShooterConfigData;
}

namespace Quillway::Character {

class Gun;
class ShooterAnimationSystem;
class ShootingSystem;

// The enemy shooter's facade. It stands where it was placed; its AI turns it to the car and lets
// its gun fire while the car is within shooting range. The presenter paces the gun every frame,
// also while the AI is paused: pausing does not stop a shooter that was allowed to shoot.
class EnemyShooterPresenter : public CharacterPresenter {
public:
    EnemyShooterPresenter();
    ~EnemyShooterPresenter() override;

    // `carTarget` is the car's body target point. Draws this shooter's own fire interval from
    // the record's range. The level pauses the AI right after.
    void Init(const Model::Character::ShooterConfigData& data, Platform::Transform* carTarget);

    void Update() override;

    ShootingSystem* GetShootingSystem() const { return _shootingSystem.get(); }

    static void Describe(Platform::TypeBuilder<EnemyShooterPresenter>& t);

    Platform::Ref<Gun> gun;  // authored

protected:
    void Awake() override;

private:
    std::unique_ptr<ShootingSystem> _shootingSystem;
    std::unique_ptr<ShooterAnimationSystem> _animationSystem;  // the base's field stays empty
    Platform::Ref<PluggableAI::EnemyShooterStateController> _stateController;
};

}  // namespace Quillway::Character
