#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;

// On entry the boss's animation goes to "Attack". The blow itself is the club's contact,
// which the attack animation brings about.
class BossGiantAttackAction : public ::Quillway::PluggableAI::Action<BossGiantStateController> {
public:
    void OnBegin(BossGiantStateController& controller) override;

    static void Describe(Platform::TypeBuilder<BossGiantAttackAction>& t);
};

}  // namespace Quillway::Character::PluggableAI
