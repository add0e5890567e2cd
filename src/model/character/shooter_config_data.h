#pragma once
#include <string>
#include <vector>

#include "model/character/character_data.h"
#include "platform/math/vec2.h"

namespace Quillway::Model::Character {

// Tuning of an enemy shooter.
class ShooterConfigData : public CharacterData {
public:
    Vec2 randomFireRate{0, 0};  // x - min value, y - max value (seconds between shots)

private:
    std::string shootRadiusDescription = "Радиус в котором начинает стрелять в машину";

public:
    float shootRadius = 0;
    float bulletSpeed = 12.5f;
    std::vector<int> friendlyMask{13};  // Enemy

    static void Describe(Platform::TypeBuilder<ShooterConfigData>& t);
};

}  // namespace Quillway::Model::Character
