#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;

// On entry the boss's animation goes to "Idle".
class BossGiantIdleAction : public ::Quillway::PluggableAI::Action<BossGiantStateController> {
public:
    void OnBegin(BossGiantStateController& controller) override;

    static void Describe(Platform::TypeBuilder<BossGiantIdleAction>& t);
};

}  // namespace Quillway::Character::PluggableAI
