/*
 * Gives the runner's state asset the generic state's authored fields and a catalogue entry, then
 * registers it.
 */
#include "pluggable_ai/runner_state.h"

namespace Quillway::Character::PluggableAI {

void RunnerState::Describe(Platform::TypeBuilder<RunnerState>& t) {
    State::Describe(t);
    t.Entry("PluggableAI/State/RunnerState", "RunnerState");
}

QW_REGISTER_ASSET(RunnerState, "Quillway.Character.PluggableAI.RunnerState");

}  // namespace Quillway::Character::PluggableAI
