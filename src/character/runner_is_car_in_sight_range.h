#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/decision.h"

namespace Quillway::Character::PluggableAI {

class EnemyRunnerStateController;

// True when the car is within the runner's sight (it starts turning to face it): the straight-line distance from the
// controller's Eyes to its TargetCar is at most `detectingRadius` of its record (equal counts as in range). False
// before the controller's Init.
class RunnerIsCarInSightRange : public ::Quillway::PluggableAI::Decision<EnemyRunnerStateController> {
public:
    bool Decide(EnemyRunnerStateController& controller) override { return Look(controller); }

    static void Describe(Platform::TypeBuilder<RunnerIsCarInSightRange>& t);

private:
    bool Look(EnemyRunnerStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
