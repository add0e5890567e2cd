/*
 * Adds to the shared character figures the distances at which the boss changes behaviour and the
 * layers it treats as friendly.
 */
#pragma once
#include <string>
#include <vector>

#include "model/character/character_data.h"

namespace Quillway::Model::Character {

// Tuning of the boss giant.
class BossConfigData : public CharacterData {
private:
    std::string runToCarRadiusDescription = "Радиус в котором начинает бежать за машиной";

public:
    float runToCarRadius = 15.0f;

private:
    std::string attackRadiusDescription = "Радиус в котором атакует машину дубиной";

public:
    // By default the radii nest: detection at 25, running at 15, attack at 5.
    float attackRadius = 5.0f;
    std::vector<int> friendlyMask{13};  // Enemy

    static void Describe(Platform::TypeBuilder<BossConfigData>& t);
};

}  // namespace Quillway::Model::Character
