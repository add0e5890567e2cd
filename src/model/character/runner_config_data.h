/*
 * Plain data with working defaults, so a runner record built in code is usable before content
 * overrides it.
 */
#pragma once
#include <string>
#include <vector>

#include "model/character/character_data.h"

namespace Quillway::Model::Character {

// Tuning of an enemy runner.
class RunnerConfigData : public CharacterData {
private:
    // In English: the radius in which it starts running after the car.
    std::string moveTowardsRadiusDescription = "Радиус в котором начинает бежать за машиной";

public:
    float moveTowardsRadius = 15.0f;
    std::vector<int> friendlyMask{13};  // Enemy

    static void Describe(Platform::TypeBuilder<RunnerConfigData>& t);
};

}  // namespace Quillway::Model::Character
