#include "model/character/barrel_config_data.h"

namespace Quillway::Model::Character {

void BarrelConfigData::Describe(Platform::TypeBuilder<BarrelConfigData>& t) {
    t.Field("damage", &BarrelConfigData::damage)
        .Field("damageRadius", &BarrelConfigData::damageRadius)
        .Field("responseLayers", &BarrelConfigData::responseLayers);
}

QW_REGISTER_RECORD(BarrelConfigData, "Quillway.Model.Character.BarrelConfigData");

}  // namespace Quillway::Model::Character
