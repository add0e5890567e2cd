#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/decision.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;

// True when the car is within the shooter's sight (it starts turning to face it): the straight-line distance from the
// controller's Eyes to its TargetCar is at most `detectingRadius` of its record (equal counts as in range). False
// before the controller's Init.
class ShooterIsCarInSightRange : public ::Quillway::PluggableAI::Decision<EnemyShooterStateController> {
public:
    bool Decide(EnemyShooterStateController& controller) override { return Look(controller); }

    static void Describe(Platform::TypeBuilder<ShooterIsCarInSightRange>& t);

private:
    bool Look(EnemyShooterStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
