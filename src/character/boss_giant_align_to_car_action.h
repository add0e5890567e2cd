#pragma once
#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;

// Each frame the boss turns about the vertical axis toward its TargetCar.
class BossGiantAlignToCarAction : public ::Quillway::PluggableAI::Action<BossGiantStateController> {
public:
    void Act(BossGiantStateController& controller) override { AlignToTarget(controller); }

    static void Describe(Platform::TypeBuilder<BossGiantAlignToCarAction>& t);

private:
    void AlignToTarget(BossGiantStateController& controller) const;
    // Current pitch and roll, with the yaw eased the shorter way toward the target's by the
    // fraction rotationSmooth x frame time (at most all the way).
    Quat GetRotation(Vec3 currentRotation, Vec3 targetRotation, BossGiantStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
