#pragma once
#include "pluggable_ai/state.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;

// The boss giant's state asset type; it adds nothing to the generic state.
class BossGiantState : public ::Quillway::PluggableAI::State<BossGiantStateController> {
public:
    static void Describe(Platform::TypeBuilder<BossGiantState>& t);
};

}  // namespace Quillway::Character::PluggableAI
