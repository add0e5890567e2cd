/*
 * Turns the shooter toward the car a little each frame. AlignFamily supplies the wanted angles,
 * and only their yaw is eased into the current rotation.
 */
#include "character/shooter_align_to_car_action.h"

#include "character/align_family.h"
#include "character/enemy_shooter_state_controller.h"
#include "model/character/shooter_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace Quillway::Character::PluggableAI {

void ShooterAlignToCarAction::AlignToTarget(EnemyShooterStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    // GetRotation reads the record without a test of its own, so this check has to come before it.
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    // An empty result leaves the rotation untouched.
    if (auto angles = AlignFamily::TargetAngles(self, target->Position()))
        self.SetEulerAngles(GetRotation(self.EulerAngles(), *angles, controller).EulerAngles());
}

Quat ShooterAlignToCarAction::GetRotation(Vec3 currentRotation, Vec3 targetRotation,
                                          EnemyShooterStateController& controller) const {
    // Easing takes the shorter way round: from 350 to 10 degrees the gap is 20, so a fraction of
    // 0.25 gives 355.
    return AlignFamily::EasedYaw(currentRotation, targetRotation.y,
                                 controller.Data()->rotationSmooth * Platform::Time::DeltaTime());
}

void ShooterAlignToCarAction::Describe(Platform::TypeBuilder<ShooterAlignToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/Shooter/Actions/AlignToCarAction", "ShooterAlignToCarAction");
}

QW_REGISTER_ASSET(ShooterAlignToCarAction, "Quillway.Character.PluggableAI.ShooterAlignToCarAction");

}  // namespace Quillway::Character::PluggableAI
