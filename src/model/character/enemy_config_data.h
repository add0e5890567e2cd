#pragma once
#include "model/character/boss_config_data.h"
#include "model/character/runner_config_data.h"
#include "model/character/shooter_config_data.h"

namespace Quillway::Model::Character {

// Tuning of the three kinds of enemy.
class EnemyConfigData {
public:
    ShooterConfigData shooter;
    RunnerConfigData runner;
    BossConfigData giantBoss;

    static void Describe(Platform::TypeBuilder<EnemyConfigData>& t);
};

}  // namespace Quillway::Model::Character
