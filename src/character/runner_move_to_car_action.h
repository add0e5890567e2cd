#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class EnemyRunnerStateController;

// On entry the runner's animation goes to "Run"; each frame it moves straight at its
// TargetCar.
class RunnerMoveToCarAction : public ::Quillway::PluggableAI::Action<EnemyRunnerStateController> {
public:
    void OnBegin(EnemyRunnerStateController& controller) override;
    void Act(EnemyRunnerStateController& controller) override { MoveToTarget(controller); }

    static void Describe(Platform::TypeBuilder<RunnerMoveToCarAction>& t);

private:
    // A straight 3D step of at most movementSpeedMax x frame time, height included.
    void MoveToTarget(EnemyRunnerStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
