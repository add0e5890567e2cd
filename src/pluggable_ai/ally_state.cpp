/*
 * Describes the ally's state asset by adding a catalogue entry to the inherited state fields, and
 * registers it.
 */
#include "pluggable_ai/ally_state.h"

namespace Quillway::Character::PluggableAI {

void AllyState::Describe(Platform::TypeBuilder<AllyState>& t) {
    State::Describe(t);
    t.Entry("PluggableAI/State/AllyState", "AllyState");
}

QW_REGISTER_ASSET(AllyState, "Quillway.Character.PluggableAI.AllyState");

}  // namespace Quillway::Character::PluggableAI
