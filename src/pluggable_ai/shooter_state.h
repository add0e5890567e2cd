#pragma once
#include "pluggable_ai/state.h"

namespace Quillway::Character::PluggableAI {

class EnemyShooterStateController;

// The enemy shooter's state asset type; it adds nothing to the generic state.
class ShooterState : public ::Quillway::PluggableAI::State<EnemyShooterStateController> {
public:
    static void Describe(Platform::TypeBuilder<ShooterState>& t);
};

}  // namespace Quillway::Character::PluggableAI
