#pragma once
#include <string>
#include <vector>

#include "model/character/character_data.h"
#include "platform/math/vec2.h"

namespace Quillway::Model::Character {

// Tuning of an ally: running to the car, riding in the trunk and shooting from it.
class AllyConfigData : public CharacterData {
public:
    Vec2 randomFireRate{0, 0};  // x - min value, y - max value (seconds between shots)

private:
    std::string inputRotationDampingDescription =
        "Скорость поворота при управлении с машины (должна быть такая же как у камеры для удобного прицеливания)";

public:
    float inputRotationDamping = 2.0f;
    float inputSensivity = 10.0f;

private:
    std::string moveTowardsRadiusDescription = "Радиус в котором начинает бежать за машиной";

public:
    float moveTowardsRadius = 15.0f;
    float bulletSpeed = 25.0f;
    std::vector<int> friendlyLayers{9, 12};  // PlayerCar, Ally

    static void Describe(Platform::TypeBuilder<AllyConfigData>& t);
};

}  // namespace Quillway::Model::Character
