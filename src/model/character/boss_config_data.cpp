/*
 * Publishes the boss's tuning to the reflection layer, adding two distances and a layer list to
 * the shared character fields.
 */
#include "model/character/boss_config_data.h"

namespace Quillway::Model::Character {

void BossConfigData::Describe(Platform::TypeBuilder<BossConfigData>& t) {
    // Unlike the radii, friendlyMask holds layer numbers rather than combined bits: its default is
    // the single entry 13.
    t.Base<CharacterData>()
        .Field("runToCarRadiusDescription", &BossConfigData::runToCarRadiusDescription)
        .Field("runToCarRadius", &BossConfigData::runToCarRadius)
        .Range(0, 1000)
        .Field("attackRadiusDescription", &BossConfigData::attackRadiusDescription)
        .Field("attackRadius", &BossConfigData::attackRadius)
        .Range(0, 1000)
        .Field("friendlyMask", &BossConfigData::friendlyMask)
        .Range(0, 31);
}

QW_REGISTER_RECORD(BossConfigData, "Quillway.Model.Character.BossConfigData");

}  // namespace Quillway::Model::Character
