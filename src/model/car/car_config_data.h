#pragma once
#include <string>
#include <vector>

#include "model/i_config_data.h"
#include "platform/content/reflect.h"

namespace Quillway::Model::Car {

// Tuning of the car: speeds along the path and to the exit, following and turning, health,
// contact damage and the water hazard. The private *Description texts are designer notes kept
// in the asset next to the value they describe; no code reads them.
class CarConfigData : public IConfigData {
public:
    float speedMax = 0;  // Max units per step

private:
    std::string speedMaxToLevelExitPointDescription = "Скорость передвижения к точке на сцене 'CarLevelExitPoint'";

public:
    float speedMaxToLevelExitPoint = 0;

private:
    std::string minimumDistanceToFollowDescription =
        "Минимальная дистанция точки пути для перемещения. В основном, чтобы уменьшить дрожание";

public:
    float minimumDistanceToFollow = 1.0f;
    float rotationSmooth = 3.0f;
    int health = 15;

private:
    std::string knockDamageDescription = "урон при столкновении";

public:
    int knockDamage = 2;

private:
    std::string finishPointSmoothAlignmentDescription =
        "плавный поворот к финишной точке, размещенной в сцене 'CarFinishPointToAlign'";

public:
    float finishPointSmoothAlignment = 1.0f;

private:
    std::string timeToDeathInLakeDescription = "время до смерти при прикосновении к триггеру в воде";

public:
    float timeToDeathInLake = 1.0f;         // seconds
    std::vector<int> damageLayers{13, 11};  // Enemy, InteractioveObject

    static void Describe(Platform::TypeBuilder<CarConfigData>& t);
};

}  // namespace Quillway::Model::Car
