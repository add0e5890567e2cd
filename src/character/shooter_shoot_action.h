#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;

// Allows the shooter's gun to fire while the state lasts: on entry its shooting system may
// shoot, on exit it may not.
class ShooterShootAction : public ::Quillway::PluggableAI::Action<EnemyShooterStateController> {
public:
    void OnBegin(EnemyShooterStateController& controller) override;
    void OnExit(EnemyShooterStateController& controller) override;

    static void Describe(Platform::TypeBuilder<ShooterShootAction>& t);
};

}  // namespace Quillway::Character::PluggableAI
