/*
 * Binds the shooter record's fields to content names, after those of CharacterData, and registers
 * the type under its full name.
 */
#include "model/character/shooter_config_data.h"

namespace Quillway::Model::Character {

void ShooterConfigData::Describe(Platform::TypeBuilder<ShooterConfigData>& t) {
    // A Range belongs to the Field before it, so inserting a Field between the two would move the
    // limit.
    t.Base<CharacterData>()
        .Field("randomFireRate", &ShooterConfigData::randomFireRate)
        .Field("shootRadiusDescription", &ShooterConfigData::shootRadiusDescription)
        .Field("shootRadius", &ShooterConfigData::shootRadius)
        .Range(0, 1000)
        .Field("bulletSpeed", &ShooterConfigData::bulletSpeed)
        .Range(0, 1000)
        .Field("friendlyMask", &ShooterConfigData::friendlyMask)
        .Range(0, 31);
}

QW_REGISTER_RECORD(ShooterConfigData, "Quillway.Model.Character.ShooterConfigData");

}  // namespace Quillway::Model::Character
