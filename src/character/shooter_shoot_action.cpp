/*
 * Opens the shooting system's gate on entry and closes it on exit, while the shots themselves come
 * from that system's UpdateLocal. The exit has to mirror the entry: the flag holds until cleared,
 * so firing would otherwise carry on after the state.
 */
#include "character/shooter_shoot_action.h"

#include "character/enemy_shooter_state_controller.h"
#include "character/shooting_system.h"
#include "model/character/shooter_config_data.h"

namespace Quillway::Character::PluggableAI {

void ShooterShootAction::OnBegin(EnemyShooterStateController& controller) {
    if (auto* shooting = controller.ShootingSystem()) shooting->CanShoot(true);
}

void ShooterShootAction::OnExit(EnemyShooterStateController& controller) {
    if (auto* shooting = controller.ShootingSystem()) shooting->CanShoot(false);
}

void ShooterShootAction::Describe(Platform::TypeBuilder<ShooterShootAction>& t) {
    t.Entry("PluggableAI/Enemy/Shooter/Actions/ShooterShootAction", "ShooterShootAction");
}

QW_REGISTER_ASSET(ShooterShootAction, "Quillway.Character.PluggableAI.ShooterShootAction");

}  // namespace Quillway::Character::PluggableAI
