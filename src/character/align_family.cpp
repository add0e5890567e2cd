/*
 * Works out the heading to a point and eases the yaw toward it: TurnToward finds the angles and
 * leaves the turn to TurnToYaw, which gets the new rotation from EasedYaw.
 */
#include "character/align_family.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Character::AlignFamily {

Quat EasedYaw(Vec3 currentEuler, float targetYaw, float fraction) {
    // From 350 toward 10 by 0.25 the yaw gains 5 and reaches 355, instead of going back through
    // 180.
    return Quat::Euler(currentEuler.x, Mathf::LerpAngle(currentEuler.y, targetYaw, fraction), currentEuler.z);
}

void TurnToYaw(Platform::Transform& self, float targetYaw, float factorPerSecond) {
    // A factor of 5 and a 0.02 s frame close a tenth of the remaining turn.
    self.SetEulerAngles(
        EasedYaw(self.EulerAngles(), targetYaw, factorPerSecond * Platform::Time::DeltaTime()).EulerAngles());
}

std::optional<Vec3> TargetAngles(const Platform::Transform& self, Vec3 target) {
    Vec3 direction = (target - self.Position()).Normalized();
    if (direction.SqrLength() == 0) return std::nullopt;  // standing on the target: no heading to take
    return Quat::LookRotation(direction).EulerAngles();
}

void TurnToward(Platform::Transform& self, Vec3 target, float factorPerSecond) {
    if (auto angles = TargetAngles(self, target)) TurnToYaw(self, angles->y, factorPerSecond);
}

}  // namespace Quillway::Character::AlignFamily
