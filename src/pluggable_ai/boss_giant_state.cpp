/*
 * Describes the boss giant's state asset: the inherited actions, transitions and colour come
 * first, then its own catalogue entry.
 */
#include "pluggable_ai/boss_giant_state.h"

namespace Quillway::Character::PluggableAI {

void BossGiantState::Describe(Platform::TypeBuilder<BossGiantState>& t) {
    State::Describe(t);
    t.Entry("PluggableAI/State/BossGiantState", "BossGiantState");
}

QW_REGISTER_ASSET(BossGiantState, "Quillway.Character.PluggableAI.BossGiantState");

}  // namespace Quillway::Character::PluggableAI
