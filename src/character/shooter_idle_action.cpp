/*
 * Asks the controller for its animation system on state entry and starts the aiming idle there.
 * The action keeps no state of its own, and without an animation system the entry does nothing.
 */
#include "character/shooter_idle_action.h"

#include "character/enemy_shooter_state_controller.h"
#include "character/i_shooter_animation_system.h"
#include "model/character/shooter_config_data.h"

namespace Quillway::Character::PluggableAI {

void ShooterIdleAction::OnBegin(EnemyShooterStateController& controller) {
    if (auto* animation = controller.AnimationSystem()) animation->IdleAim();
}

void ShooterIdleAction::Describe(Platform::TypeBuilder<ShooterIdleAction>& t) {
    t.Entry("PluggableAI/Enemy/Shooter/Actions/ShooterIdleAction", "ShooterIdleAction");
}

QW_REGISTER_ASSET(ShooterIdleAction, "Quillway.Character.PluggableAI.ShooterIdleAction");

}  // namespace Quillway::Character::PluggableAI
