#pragma once
#include <optional>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class Transform;
}

namespace Quillway::Character::AlignFamily {

// The align-to-target family shared by every character's align actions: only the yaw moves,
// eased the shorter way toward the target yaw by a fraction of the remaining turn each frame
// (at most all of it); pitch and roll stay as they are.

// The Euler angles of the look from `self` toward a world point; nothing when standing on it.
std::optional<Vec3> TargetAngles(const Platform::Transform& self, Vec3 target);
// Current pitch and roll, with the yaw eased toward targetYaw by `fraction` (clamped to 0..1).
Quat EasedYaw(Vec3 currentEuler, float targetYaw, float fraction);
// Turns `self` toward a world point by factorPerSecond x frame time; nothing when standing on it.
void TurnToward(Platform::Transform& self, Vec3 target, float factorPerSecond);
// Turns `self` toward a yaw (the heading of something else) by factorPerSecond x frame time.
void TurnToYaw(Platform::Transform& self, float targetYaw, float factorPerSecond);

}  // namespace Quillway::Character::AlignFamily
