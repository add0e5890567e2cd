#pragma once
#include "model/character/ally_config_data.h"
#include "model/character/enemy_config_data.h"
#include "model/character/interactive_objects_config_data.h"
#include "model/i_config_data.h"

namespace Quillway::Model::Character {

// Tuning of every character of a level and of the interactive objects.
class CharacterConfigData : public IConfigData {
public:
    EnemyConfigData enemy;
    AllyConfigData ally;
    InteractiveObjectsConfigData interactiveObjects;

    static void Describe(Platform::TypeBuilder<CharacterConfigData>& t);
};

}  // namespace Quillway::Model::Character
