/*
 * Publishes the barrel's blast settings to the reflection layer with their bounds.
 */
#include "model/character/barrel_config_data.h"

namespace Quillway::Model::Character {

void BarrelConfigData::Describe(Platform::TypeBuilder<BarrelConfigData>& t) {
    // Damage has a floor but no ceiling, while the radius, 3 by default, is bounded on both sides.
    t.Field("damage", &BarrelConfigData::damage)
        .AtLeast(0)
        .Field("damageRadius", &BarrelConfigData::damageRadius)
        .Range(0, 1000)
        .Field("responseLayers", &BarrelConfigData::responseLayers)
        .Range(0, 31);
}

QW_REGISTER_RECORD(BarrelConfigData, "Quillway.Model.Character.BarrelConfigData");

}  // namespace Quillway::Model::Character
