#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;

// On entry the shooter's animation goes to the aiming pose "IdleAim".
class ShooterIdleAction : public ::Quillway::PluggableAI::Action<EnemyShooterStateController> {
public:
    void OnBegin(EnemyShooterStateController& controller) override;

    static void Describe(Platform::TypeBuilder<ShooterIdleAction>& t);
};

}  // namespace Quillway::Character::PluggableAI
