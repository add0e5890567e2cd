/*
 * Starts the boss's attack animation when a state using this action begins, reaching it through
 * the controller and doing no per-frame work.
 */
#include "character/boss_giant_attack_action.h"

#include "character/boss_giant_state_controller.h"
#include "character/i_character_animation_system.h"
#include "model/character/boss_config_data.h"

namespace Quillway::Character::PluggableAI {

void BossGiantAttackAction::OnBegin(BossGiantStateController& controller) {
    // The animation system is null until the controller's Init; a state entered before that starts
    // no clip, and nothing here tries again.
    if (auto* animation = controller.AnimationSystem()) animation->Attack();
}

void BossGiantAttackAction::Describe(Platform::TypeBuilder<BossGiantAttackAction>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Actions/BossGiantAttackAction", "BossGiantAttackAction");
}

QW_REGISTER_ASSET(BossGiantAttackAction, "Quillway.Character.PluggableAI.BossGiantAttackAction");

}  // namespace Quillway::Character::PluggableAI
