#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/decision.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;

// True when the car is within the boss's run range (it starts running after it): the straight-line distance from the
// controller's Eyes to its TargetCar is at most `runToCarRadius` of its record (equal counts as in range). False before
// the controller's Init.
class BossGiantIsCarInRunRange : public ::Quillway::PluggableAI::Decision<BossGiantStateController> {
public:
    bool Decide(BossGiantStateController& controller) override { return Look(controller); }

    static void Describe(Platform::TypeBuilder<BossGiantIsCarInRunRange>& t);

private:
    bool Look(BossGiantStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
