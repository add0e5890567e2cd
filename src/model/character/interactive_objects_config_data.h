#pragma once
#include "model/character/barrel_config_data.h"

namespace Quillway::Model::Character {

// Tuning of the level's interactive objects.
class InteractiveObjectsConfigData {
public:
    BarrelConfigData barrel;

    static void Describe(Platform::TypeBuilder<InteractiveObjectsConfigData>& t);
};

}  // namespace Quillway::Model::Character
