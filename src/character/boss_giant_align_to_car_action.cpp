#include "character/boss_giant_align_to_car_action.h"

#include "character/boss_giant_state_controller.h"
#include "model/character/boss_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Character::PluggableAI {

void BossGiantAlignToCarAction::AlignToTarget(BossGiantStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    Vec3 direction = (target->Position() - self.Position()).Normalized();
    if (direction.SqrLength() == 0) return;  // standing on the target: no heading to take
    Vec3 targetRotation = Quat::LookRotation(direction).EulerAngles();
    self.SetEulerAngles(GetRotation(self.EulerAngles(), targetRotation, controller).EulerAngles());
}

Quat BossGiantAlignToCarAction::GetRotation(Vec3 currentRotation, Vec3 targetRotation, BossGiantStateController& controller) const {
    float t = controller.Data()->rotationSmooth * Platform::Time::DeltaTime();
    float yaw = Mathf::LerpAngle(currentRotation.y, targetRotation.y, t);
    return Quat::Euler(currentRotation.x, yaw, currentRotation.z);
}

void BossGiantAlignToCarAction::Describe(Platform::TypeBuilder<BossGiantAlignToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Actions/BossGiantAlignToCarAction", "BossGiantAlignToCarAction");
}

QW_REGISTER_ASSET(BossGiantAlignToCarAction, "Quillway.Character.PluggableAI.BossGiantAlignToCarAction");

}  // namespace Quillway::Character::PluggableAI
