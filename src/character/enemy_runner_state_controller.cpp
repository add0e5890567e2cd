/*
 * Gives the runner's machine the data its actions and decisions read; running the states is left
 * to the base template.
 */
#include "character/enemy_runner_state_controller.h"

#include "model/character/runner_config_data.h"

namespace Quillway::Character::PluggableAI {

void EnemyRunnerStateController::Init(const Model::Character::RunnerConfigData& data,
                                      ICharacterAnimationSystem* animationSystem, Platform::Transform* targetCar) {
    CharacterStateController::Init(targetCar);
    // Keeps the address and not a copy, so the record must outlive this controller. A null here is
    // what marks the time before Init.
    _data = &data;
    _animationSystem = animationSystem;
}

void EnemyRunnerStateController::Describe(Platform::TypeBuilder<EnemyRunnerStateController>& t) {
    CharacterStateController::Describe(t);
}

QW_REGISTER_BEHAVIOUR(EnemyRunnerStateController, "Quillway.Character.PluggableAI.EnemyRunnerStateController");

}  // namespace Quillway::Character::PluggableAI
