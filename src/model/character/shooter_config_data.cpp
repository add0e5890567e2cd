#include "model/character/shooter_config_data.h"

namespace Quillway::Model::Character {

void ShooterConfigData::Describe(Platform::TypeBuilder<ShooterConfigData>& t) {
    t.Base<CharacterData>()
        .Field("randomFireRate", &ShooterConfigData::randomFireRate)
        .Field("shootRadiusDescription", &ShooterConfigData::shootRadiusDescription)
        .Field("shootRadius", &ShooterConfigData::shootRadius)
        .Field("bulletSpeed", &ShooterConfigData::bulletSpeed)
        .Field("friendlyMask", &ShooterConfigData::friendlyMask);
}

QW_REGISTER_RECORD(ShooterConfigData, "Quillway.Model.Character.ShooterConfigData");

}  // namespace Quillway::Model::Character
