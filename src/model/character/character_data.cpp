#include "model/character/character_data.h"

namespace Quillway::Model::Character {

void CharacterData::Describe(Platform::TypeBuilder<CharacterData>& t) {
    t.Field("movementSpeedMax", &CharacterData::movementSpeedMax)
        .Field("rotationSmooth", &CharacterData::rotationSmooth)
        .Field("damageDescription", &CharacterData::damageDescription)
        .Field("damage", &CharacterData::damage)
        .Field("detectingRadiusDescription", &CharacterData::detectingRadiusDescription)
        .Field("detectingRadius", &CharacterData::detectingRadius)
        .Field("health", &CharacterData::health);
}

QW_REGISTER_RECORD(CharacterData, "Quillway.Model.Character.CharacterData");

}  // namespace Quillway::Model::Character
