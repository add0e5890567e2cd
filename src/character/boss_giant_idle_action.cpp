/*
 * Puts the boss's animation to idle when a state using this action begins.
 */
#include "character/boss_giant_idle_action.h"

#include "character/boss_giant_state_controller.h"
#include "character/i_character_animation_system.h"
#include "model/character/boss_config_data.h"

namespace Quillway::Character::PluggableAI {

void BossGiantIdleAction::OnBegin(BossGiantStateController& controller) {
    // The CharacterAnimationSystem made by the presenter's InitShared also clears the "Run" and
    // "Attack" bools here, so the earlier clip needs no separate stop.
    if (auto* animation = controller.AnimationSystem()) animation->Idle();
}

void BossGiantIdleAction::Describe(Platform::TypeBuilder<BossGiantIdleAction>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Actions/BossGiantIdleAction", "BossGiantIdleAction");
}

QW_REGISTER_ASSET(BossGiantIdleAction, "Quillway.Character.PluggableAI.BossGiantIdleAction");

}  // namespace Quillway::Character::PluggableAI
