#include "character/shooter_align_to_car_action.h"

#include "character/enemy_shooter_state_controller.h"
#include "model/character/shooter_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Character::PluggableAI {

void ShooterAlignToCarAction::AlignToTarget(EnemyShooterStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    Vec3 direction = (target->Position() - self.Position()).Normalized();
    if (direction.SqrLength() == 0) return;  // standing on the target: no heading to take
    Vec3 targetRotation = Quat::LookRotation(direction).EulerAngles();
    self.SetEulerAngles(GetRotation(self.EulerAngles(), targetRotation, controller).EulerAngles());
}

Quat ShooterAlignToCarAction::GetRotation(Vec3 currentRotation, Vec3 targetRotation, EnemyShooterStateController& controller) const {
    float t = controller.Data()->rotationSmooth * Platform::Time::DeltaTime();
    float yaw = Mathf::LerpAngle(currentRotation.y, targetRotation.y, t);
    return Quat::Euler(currentRotation.x, yaw, currentRotation.z);
}

void ShooterAlignToCarAction::Describe(Platform::TypeBuilder<ShooterAlignToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/Shooter/Actions/AlignToCarAction", "ShooterAlignToCarAction");
}

QW_REGISTER_ASSET(ShooterAlignToCarAction, "Quillway.Character.PluggableAI.ShooterAlignToCarAction");

}  // namespace Quillway::Character::PluggableAI
