/*
 * Turns the runner toward the car a little each frame. AlignFamily supplies the wanted angles, and
 * only their yaw is eased into the current rotation.
 */
#include "character/runner_align_to_car_action.h"

#include "character/align_family.h"
#include "character/enemy_runner_state_controller.h"
#include "model/character/runner_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace Quillway::Character::PluggableAI {

void RunnerAlignToCarAction::AlignToTarget(EnemyRunnerStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    // Also protects GetRotation, which reads the record without testing it.
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    // The result is optional; when it is empty the runner keeps its present rotation.
    if (auto angles = AlignFamily::TargetAngles(self, target->Position()))
        self.SetEulerAngles(GetRotation(self.EulerAngles(), *angles, controller).EulerAngles());
}

Quat RunnerAlignToCarAction::GetRotation(Vec3 currentRotation, Vec3 targetRotation,
                                         EnemyRunnerStateController& controller) const {
    // With rotationSmooth 5 and a frame of 0.02 s the fraction is 0.1, so a gap of 90 degrees
    // closes by 9 in this frame.
    return AlignFamily::EasedYaw(currentRotation, targetRotation.y,
                                 controller.Data()->rotationSmooth * Platform::Time::DeltaTime());
}

void RunnerAlignToCarAction::Describe(Platform::TypeBuilder<RunnerAlignToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/Runner/Actions/RunnerAlignToCarAction", "RunnerAlignToCarAction");
}

QW_REGISTER_ASSET(RunnerAlignToCarAction, "Quillway.Character.PluggableAI.RunnerAlignToCarAction");

}  // namespace Quillway::Character::PluggableAI
