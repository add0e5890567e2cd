#pragma once
#include "pluggable_ai/state.h"

namespace Quillway::Character::PluggableAI {

class AllyStateController;

// The ally's state asset type; it adds nothing to the generic state.
class AllyState : public ::Quillway::PluggableAI::State<AllyStateController> {
public:
    static void Describe(Platform::TypeBuilder<AllyState>& t);
};

}  // namespace Quillway::Character::PluggableAI
