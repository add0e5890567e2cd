#pragma once
#include "character/contact_enemy_presenter.h"
#include "character/enemy_state_controller.h"
#include "platform/content/reflect.h"

namespace Quillway::Model::Character {
class RunnerConfigData;
}

namespace Quillway::Character {

// The enemy runner's facade. It waits paused until the level releases its AI, which then turns
// it to the car and runs it at the car. Every unfriendly damageable body it touches is hurt once
// in the runner's life, by the record's damage: ramming the car again and again hurts it once.
// It dies like every character (decal, death effect, removal).
class EnemyRunnerPresenter
    : public ContactEnemyPresenter<PluggableAI::EnemyRunnerStateController, Model::Character::RunnerConfigData> {
public:
    // `carTarget` is the car's own transform. The level pauses the AI right after.
    void Init(const Model::Character::RunnerConfigData& data, Platform::Transform* carTarget);

    static void Describe(Platform::TypeBuilder<EnemyRunnerPresenter>&) {}
};

}  // namespace Quillway::Character
