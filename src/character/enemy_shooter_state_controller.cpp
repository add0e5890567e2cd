/*
 * Gives the shooter's machine the record, animation, target and shooting system that its actions
 * and decisions read; running the states is left to the base template.
 */
#include "character/enemy_shooter_state_controller.h"

#include "model/character/shooter_config_data.h"

namespace Quillway::Character::PluggableAI {

void EnemyShooterStateController::Init(const Model::Character::ShooterConfigData& data,
                                       IShooterAnimationSystem* animationSystem, Platform::Transform* targetCar,
                                       Character::ShootingSystem* shootingSystem) {
    CharacterStateController::Init(targetCar);
    // Only the address is kept, so the record must outlive this controller.
    _data = &data;
    _animationSystem = animationSystem;
    // The presenter owns this object too, so the pointer holds only while the presenter keeps that
    // same instance.
    _shootingSystem = shootingSystem;
}

void EnemyShooterStateController::Describe(Platform::TypeBuilder<EnemyShooterStateController>& t) {
    CharacterStateController::Describe(t);
}

QW_REGISTER_BEHAVIOUR(EnemyShooterStateController, "Quillway.Character.PluggableAI.EnemyShooterStateController");

}  // namespace Quillway::Character::PluggableAI
