/*
 * Turns the boss toward its car a little each frame: AlignToTarget gets the wanted angles from
 * AlignFamily, passes them through GetRotation and writes the result to the boss's own transform.
 */
#include "character/boss_giant_align_to_car_action.h"

#include "character/align_family.h"
#include "character/boss_giant_state_controller.h"
#include "model/character/boss_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace Quillway::Character::PluggableAI {

void BossGiantAlignToCarAction::AlignToTarget(BossGiantStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    // With no car or no record the boss keeps its present rotation.
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    // TargetAngles may yield nothing, and then no rotation is written this frame.
    if (auto angles = AlignFamily::TargetAngles(self, target->Position()))
        self.SetEulerAngles(GetRotation(self.EulerAngles(), *angles, controller).EulerAngles());
}

Quat BossGiantAlignToCarAction::GetRotation(Vec3 currentRotation, Vec3 targetRotation,
                                            BossGiantStateController& controller) const {
    // Only the target's yaw is passed on, so a car higher or lower does not tilt the boss. With
    // rotationSmooth 5 and a 0.02 s frame the fraction is 0.1: yaw 0 with target 90 becomes 9.
    return AlignFamily::EasedYaw(currentRotation, targetRotation.y,
                                 controller.Data()->rotationSmooth * Platform::Time::DeltaTime());
}

void BossGiantAlignToCarAction::Describe(Platform::TypeBuilder<BossGiantAlignToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Actions/BossGiantAlignToCarAction", "BossGiantAlignToCarAction");
}

QW_REGISTER_ASSET(BossGiantAlignToCarAction, "Quillway.Character.PluggableAI.BossGiantAlignToCarAction");

}  // namespace Quillway::Character::PluggableAI
