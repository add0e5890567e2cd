#pragma once
#include "character/character_state.h"
#include "character/i_enemy_shooter_state_controller.h"
#include "platform/content/reflect.h"
#include "pluggable_ai/character_state_controller.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;
using ShooterState = CharacterState<EnemyShooterStateController>;

// The machine of the shooter (its states are ShooterState assets). Its actions and decisions see
// the record, the animation, the shooting system and the character's own transform, besides the
// authored Eyes and the TargetCar given by Init. Until Init its decisions answer false and its
// actions do nothing.
class EnemyShooterStateController : public CharacterStateController<EnemyShooterStateController>,
                                    public IEnemyShooterStateController {
public:
    const Model::Character::ShooterConfigData* Data() const override { return _data; }
    Platform::Transform& Transform() const override { return GetTransform(); }
    IShooterAnimationSystem* AnimationSystem() const override { return _animationSystem; }
    Character::ShootingSystem* ShootingSystem() const override { return _shootingSystem; }
    // Stores TargetCar, Data, AnimationSystem, ShootingSystem, in this order.
    void Init(const Model::Character::ShooterConfigData& data, IShooterAnimationSystem* animationSystem,
              Platform::Transform* targetCar, Character::ShootingSystem* shootingSystem) override;

    // The state being run (for tests and debug views).
    const ::Quillway::PluggableAI::State<EnemyShooterStateController>* CurrentState() const { return currentState; }

    static void Describe(Platform::TypeBuilder<EnemyShooterStateController>& t);

private:
    const Model::Character::ShooterConfigData* _data = nullptr;
    IShooterAnimationSystem* _animationSystem = nullptr;  // owned by the presenter
    Character::ShootingSystem* _shootingSystem = nullptr;
};

}  // namespace Quillway::Character::PluggableAI
