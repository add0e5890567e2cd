/*
 * Publishes the character tuning as three nested records, each of which describes its own fields
 * and bounds in its own file.
 */
#include "model/character/character_config_data.h"

namespace Quillway::Model::Character {

void CharacterConfigData::Describe(Platform::TypeBuilder<CharacterConfigData>& t) {
    t.Field("enemy", &CharacterConfigData::enemy)
        .Field("ally", &CharacterConfigData::ally)
        .Field("interactiveObjects", &CharacterConfigData::interactiveObjects);
}

QW_REGISTER_RECORD(CharacterConfigData, "Quillway.Model.Character.CharacterConfigData");

}  // namespace Quillway::Model::Character
