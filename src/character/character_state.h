#pragma once
#include "platform/content/reflect.h"
#include "pluggable_ai/state.h"

namespace Quillway::Character::PluggableAI {

// The state asset type of one character's machine (`Controller`): the generic state made
// concrete, adding nothing. Each character's state type is a name for one instance
// (`RunnerState`, `AllyState`, ...), registered with its catalogue entry in the machines' table
// of character_ai_registry.cpp; being distinct types, one character's states are refused by
// another character's machine. The controller may be incomplete where the name is declared.
template <class Controller>
class CharacterState : public ::Quillway::PluggableAI::State<Controller> {
public:
    static void Describe(Platform::TypeBuilder<CharacterState>& t) {
        ::Quillway::PluggableAI::State<Controller>::Describe(t);
    }
};

}  // namespace Quillway::Character::PluggableAI
