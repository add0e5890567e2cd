/*
 * Publishes the enemy tuning as one nested record per kind; the bounds on their figures are set in
 * those records.
 */
#include "model/character/enemy_config_data.h"

namespace Quillway::Model::Character {

void EnemyConfigData::Describe(Platform::TypeBuilder<EnemyConfigData>& t) {
    t.Field("shooter", &EnemyConfigData::shooter)
        .Field("runner", &EnemyConfigData::runner)
        .Field("giantBoss", &EnemyConfigData::giantBoss);
}

QW_REGISTER_RECORD(EnemyConfigData, "Quillway.Model.Character.EnemyConfigData");

}  // namespace Quillway::Model::Character
