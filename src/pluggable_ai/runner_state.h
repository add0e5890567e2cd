#pragma once
#include "pluggable_ai/state.h"

namespace Quillway::Character::PluggableAI {

class EnemyRunnerStateController;

// The enemy runner's state asset type; it adds nothing to the generic state.
class RunnerState : public ::Quillway::PluggableAI::State<EnemyRunnerStateController> {
public:
    static void Describe(Platform::TypeBuilder<RunnerState>& t);
};

}  // namespace Quillway::Character::PluggableAI
