/*
 * Publishes the fields and bounds that derived character records pull in through their base, so a
 * change here reaches those records too.
 */
#include "model/character/character_data.h"

namespace Quillway::Model::Character {

void CharacterData::Describe(Platform::TypeBuilder<CharacterData>& t) {
    t.Field("movementSpeedMax", &CharacterData::movementSpeedMax)
        .Range(0, 1000)
        .Field("rotationSmooth", &CharacterData::rotationSmooth)
        .Field("damageDescription", &CharacterData::damageDescription)
        .Field("damage", &CharacterData::damage)
        .AtLeast(0)
        .Field("detectingRadiusDescription", &CharacterData::detectingRadiusDescription)
        .Field("detectingRadius", &CharacterData::detectingRadius)
        .Range(0, 1000)
        .Field("health", &CharacterData::health)
        .AtLeast(1);
}

// The pure virtual destructor makes this class abstract, so an object exists only as part of a
// derived record.
QW_REGISTER_RECORD(CharacterData, "Quillway.Model.Character.CharacterData");

}  // namespace Quillway::Model::Character
