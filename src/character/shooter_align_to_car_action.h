#pragma once
#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;

// Each frame the shooter turns about the vertical axis toward its TargetCar.
class ShooterAlignToCarAction : public ::Quillway::PluggableAI::Action<EnemyShooterStateController> {
public:
    void Act(EnemyShooterStateController& controller) override { AlignToTarget(controller); }

    static void Describe(Platform::TypeBuilder<ShooterAlignToCarAction>& t);

private:
    void AlignToTarget(EnemyShooterStateController& controller) const;
    // Current pitch and roll, with the yaw eased the shorter way toward the target's by the
    // fraction rotationSmooth x frame time (at most all the way).
    Quat GetRotation(Vec3 currentRotation, Vec3 targetRotation, EnemyShooterStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
