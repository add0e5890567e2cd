#pragma once
#include <vector>

#include "platform/content/reflect.h"

namespace Quillway::Model::Character {

// Tuning of an explosive barrel.
class BarrelConfigData {
public:
    int damage = 5;
    float damageRadius = 3.0f;
    std::vector<int> responseLayers{9, 10, 11};  // PlayerCar, Character, InteractioveObject

    static void Describe(Platform::TypeBuilder<BarrelConfigData>& t);
};

}  // namespace Quillway::Model::Character
