#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;

// On entry the boss's animation goes to "Run"; each frame it moves straight at its TargetCar.
class BossGiantMoveToCarAction : public ::Quillway::PluggableAI::Action<BossGiantStateController> {
public:
    void OnBegin(BossGiantStateController& controller) override;
    void Act(BossGiantStateController& controller) override { MoveToTarget(controller); }

    static void Describe(Platform::TypeBuilder<BossGiantMoveToCarAction>& t);

private:
    // A straight 3D step of at most movementSpeedMax x frame time, height included.
    void MoveToTarget(BossGiantStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
