#pragma once
#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class EnemyRunnerStateController;

// Each frame the runner turns about the vertical axis toward its TargetCar.
class RunnerAlignToCarAction : public ::Quillway::PluggableAI::Action<EnemyRunnerStateController> {
public:
    void Act(EnemyRunnerStateController& controller) override { AlignToTarget(controller); }

    static void Describe(Platform::TypeBuilder<RunnerAlignToCarAction>& t);

private:
    void AlignToTarget(EnemyRunnerStateController& controller) const;
    // Current pitch and roll, with the yaw eased the shorter way toward the target's by the
    // fraction rotationSmooth x frame time (at most all the way).
    Quat GetRotation(Vec3 currentRotation, Vec3 targetRotation, EnemyRunnerStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
