/*
 * Asks for the runner's idle pose once, when the action begins, and overrides nothing that would
 * repeat the request each frame.
 */
#include "character/runner_idle_action.h"

#include "character/enemy_runner_state_controller.h"
#include "character/i_character_animation_system.h"
#include "model/character/runner_config_data.h"

namespace Quillway::Character::PluggableAI {

void RunnerIdleAction::OnBegin(EnemyRunnerStateController& controller) {
    // Before the controller's Init there is no animation system, and the request is skipped.
    if (auto* animation = controller.AnimationSystem()) animation->Idle();
}

void RunnerIdleAction::Describe(Platform::TypeBuilder<RunnerIdleAction>& t) {
    t.Entry("PluggableAI/Enemy/Runner/Actions/RunnerIdleAction", "RunnerIdleAction");
}

QW_REGISTER_ASSET(RunnerIdleAction, "Quillway.Character.PluggableAI.RunnerIdleAction");

}  // namespace Quillway::Character::PluggableAI
