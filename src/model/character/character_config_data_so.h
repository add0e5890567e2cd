#pragma once
#include "model/character/character_config_data.h"
#include "model/config_data_so.h"

namespace Quillway::Model::Character {

// The characters' configuration asset (creation entry "Config/CharacterData", default name
// "CharacterData").
class CharacterConfigDataSO : public ConfigDataSO<CharacterConfigData> {
public:
    explicit CharacterConfigDataSO(CharacterConfigData data = {})
        : ConfigDataSO<CharacterConfigData>(std::move(data)) {}

    static void Describe(Platform::TypeBuilder<CharacterConfigDataSO>& t);
};

}  // namespace Quillway::Model::Character
