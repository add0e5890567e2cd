/*
 * Sets the runner up from its record, then calls OnEnable by hand, so that call finds the shared
 * setup done.
 */
#include "character/enemy_runner_presenter.h"

#include "model/character/runner_config_data.h"

namespace Quillway::Character {

void EnemyRunnerPresenter::Init(const Model::Character::RunnerConfigData& data, Platform::Transform* carTarget) {
    InitShared(data, carTarget);
    OnEnable();
}

QW_REGISTER_BEHAVIOUR(EnemyRunnerPresenter, "Quillway.Character.EnemyRunnerPresenter");

}  // namespace Quillway::Character
