#pragma once
#include "model/character/character_config_data.h"
#include "model/config_data_so.h"

namespace Quillway::Model::Character {

// The characters' configuration asset (registered in model/config_asset_registry.cpp).
class CharacterConfigDataSO : public ConfigDataSO<CharacterConfigData> {
public:
    explicit CharacterConfigDataSO(CharacterConfigData data = {})
        : ConfigDataSO<CharacterConfigData>(std::move(data)) {}
};

}  // namespace Quillway::Model::Character
