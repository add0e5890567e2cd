/*
 * Publishes an ally's tuning to the reflection layer: the shared character fields come in through
 * the base, followed by those for shooting, turning and running to the car.
 */
#include "model/character/ally_config_data.h"

namespace Quillway::Model::Character {

void AllyConfigData::Describe(Platform::TypeBuilder<AllyConfigData>& t) {
    // A bound belongs to the field named just before it; the default friendlyLayers, 9 and 12,
    // both lie within 0 to 31.
    t.Base<CharacterData>()
        .Field("randomFireRate", &AllyConfigData::randomFireRate)
        .Field("inputRotationDampingDescription", &AllyConfigData::inputRotationDampingDescription)
        .Field("inputRotationDamping", &AllyConfigData::inputRotationDamping)
        .Field("inputSensivity", &AllyConfigData::inputSensivity)
        .Field("moveTowardsRadiusDescription", &AllyConfigData::moveTowardsRadiusDescription)
        .Field("moveTowardsRadius", &AllyConfigData::moveTowardsRadius)
        .Range(0, 1000)
        .Field("bulletSpeed", &AllyConfigData::bulletSpeed)
        .Range(0, 1000)
        .Field("friendlyLayers", &AllyConfigData::friendlyLayers)
        .Range(0, 31);
}

QW_REGISTER_RECORD(AllyConfigData, "Quillway.Model.Character.AllyConfigData");

}  // namespace Quillway::Model::Character
