/*
 * Starts the run animation when the action begins, then moves the runner toward the car by a short
 * step each frame. It changes position only and leaves the rotation alone.
 */
#include "character/runner_move_to_car_action.h"

#include "character/enemy_runner_state_controller.h"
#include "character/i_character_animation_system.h"
#include "model/character/runner_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Character::PluggableAI {

void RunnerMoveToCarAction::OnBegin(EnemyRunnerStateController& controller) {
    if (auto* animation = controller.AnimationSystem()) animation->Run();
}

void RunnerMoveToCarAction::MoveToTarget(EnemyRunnerStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    // Without a target or a record the runner stays where it is.
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    // Scaling by frame time makes the speed a per-second value: 5 units per second over 0.02 s is
    // a step of 0.1.
    float step = controller.Data()->movementSpeedMax * Platform::Time::DeltaTime();
    self.SetPosition(Mathf::MoveTowards(self.Position(), target->Position(), step));
}

void RunnerMoveToCarAction::Describe(Platform::TypeBuilder<RunnerMoveToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/Runner/Actions/RunnerMoveToCarAction", "RunnerMoveToCarAction");
}

QW_REGISTER_ASSET(RunnerMoveToCarAction, "Quillway.Character.PluggableAI.RunnerMoveToCarAction");

}  // namespace Quillway::Character::PluggableAI
