#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/decision.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;

// True when the car is within the shooter's shooting range: the straight-line distance from the controller's Eyes to
// its TargetCar is at most `shootRadius` of its record (equal counts as in range). False before the controller's Init.
class ShooterIsCarInShootRange : public ::Quillway::PluggableAI::Decision<EnemyShooterStateController> {
public:
    bool Decide(EnemyShooterStateController& controller) override { return Look(controller); }

    static void Describe(Platform::TypeBuilder<ShooterIsCarInShootRange>& t);

private:
    bool Look(EnemyShooterStateController& controller) const;
};

}  // namespace Quillway::Character::PluggableAI
