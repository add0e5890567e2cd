#include "character/enemy_runner_state_controller.h"

#include "model/character/runner_config_data.h"
#include "platform/math/vec3.h"

namespace Quillway::Character::PluggableAI {

void EnemyRunnerStateController::Init(const Model::Character::RunnerConfigData& data,
                                      ICharacterAnimationSystem* animationSystem, Platform::Transform* targetCar) {
    CharacterStateController::Init(targetCar);
    _data = &data;
    _animationSystem = animationSystem;
}

bool EnemyRunnerStateController::IsCarWithin(float radius) const {
    const Platform::Transform* car = TargetCar.Get();
    if (!car) return false;
    const Platform::Transform* eyes = Eyes ? Eyes.Get() : &GetTransform();
    return Distance(car->Position(), eyes->Position()) <= radius;
}

void EnemyRunnerStateController::Describe(Platform::TypeBuilder<EnemyRunnerStateController>& t) {
    CharacterStateController::Describe(t);
}

QW_REGISTER_BEHAVIOUR(EnemyRunnerStateController, "Quillway.Character.PluggableAI.EnemyRunnerStateController");

}  // namespace Quillway::Character::PluggableAI
