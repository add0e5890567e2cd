#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/action.h"

namespace Quillway::Character::PluggableAI {

class EnemyRunnerStateController;

// On entry the runner's animation goes to "Idle".
class RunnerIdleAction : public ::Quillway::PluggableAI::Action<EnemyRunnerStateController> {
public:
    void OnBegin(EnemyRunnerStateController& controller) override;

    static void Describe(Platform::TypeBuilder<RunnerIdleAction>& t);
};

}  // namespace Quillway::Character::PluggableAI
