/*
 * Builds the shooter's state asset description from the generic state's fields plus one catalogue
 * entry, and registers it.
 */
#include "pluggable_ai/shooter_state.h"

namespace Quillway::Character::PluggableAI {

void ShooterState::Describe(Platform::TypeBuilder<ShooterState>& t) {
    State::Describe(t);
    t.Entry("PluggableAI/State/ShooterState", "ShooterState");
}

QW_REGISTER_ASSET(ShooterState, "Quillway.Character.PluggableAI.ShooterState");

}  // namespace Quillway::Character::PluggableAI
