#pragma once
#include "character/character_state.h"
#include "character/i_enemy_runner_state_controller.h"
#include "platform/content/reflect.h"
#include "pluggable_ai/character_state_controller.h"

namespace Quillway::Character::PluggableAI {

class EnemyRunnerStateController;
using RunnerState = CharacterState<EnemyRunnerStateController>;

// The machine of the runner (its states are RunnerState assets). Its actions and decisions see
// the record, the animation and the character's own transform, besides the
// authored Eyes and the TargetCar given by Init. Until Init its decisions answer false and its
// actions do nothing.
class EnemyRunnerStateController : public CharacterStateController<EnemyRunnerStateController>,
                                   public IEnemyRunnerStateController {
public:
    const Model::Character::RunnerConfigData* Data() const override { return _data; }
    Platform::Transform& Transform() const override { return GetTransform(); }
    ICharacterAnimationSystem* AnimationSystem() const override { return _animationSystem; }
    // Stores TargetCar, Data, AnimationSystem, in this order.
    void Init(const Model::Character::RunnerConfigData& data, ICharacterAnimationSystem* animationSystem,
              Platform::Transform* targetCar) override;

    // The state being run (for tests and debug views).
    const ::Quillway::PluggableAI::State<EnemyRunnerStateController>* CurrentState() const { return currentState; }

    static void Describe(Platform::TypeBuilder<EnemyRunnerStateController>& t);

private:
    const Model::Character::RunnerConfigData* _data = nullptr;
    ICharacterAnimationSystem* _animationSystem = nullptr;  // owned by the presenter
};

}  // namespace Quillway::Character::PluggableAI
