#include "character/enemy_shooter_state_controller.h"

#include "model/character/shooter_config_data.h"
#include "platform/math/vec3.h"

namespace Quillway::Character::PluggableAI {

void EnemyShooterStateController::Init(const Model::Character::ShooterConfigData& data,
                                       IShooterAnimationSystem* animationSystem, Platform::Transform* targetCar,
                                       Character::ShootingSystem* shootingSystem) {
    CharacterStateController::Init(targetCar);
    _data = &data;
    _animationSystem = animationSystem;
    _shootingSystem = shootingSystem;
}

bool EnemyShooterStateController::IsCarWithin(float radius) const {
    const Platform::Transform* car = TargetCar.Get();
    if (!car) return false;
    const Platform::Transform* eyes = Eyes ? Eyes.Get() : &GetTransform();
    return Distance(car->Position(), eyes->Position()) <= radius;
}

void EnemyShooterStateController::Describe(Platform::TypeBuilder<EnemyShooterStateController>& t) {
    CharacterStateController::Describe(t);
}

QW_REGISTER_BEHAVIOUR(EnemyShooterStateController, "Quillway.Character.PluggableAI.EnemyShooterStateController");

}  // namespace Quillway::Character::PluggableAI
