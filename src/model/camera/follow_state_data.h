#pragma once
#include <string>

#include "platform/content/reflect.h"
#include "platform/math/vec3.h"

namespace Quillway::Model::Camera {

// Settings of the camera state that follows the car and turns with the player's drag.
class FollowStateData {
public:
    Vec3 positionOffset{0, 0, 0};
    float movementDamping = 0;
    float rotationDamping = 2.0f;

private:
    // Designer note kept in the asset; no code reads it.
    std::string targetRotationXDescription = "ось X камеры всегда стремится в этот угол";

public:
    float targetRotationX = 0;  // degrees
    float inputSensivity = 0;

    static void Describe(Platform::TypeBuilder<FollowStateData>& t);
};

}  // namespace Quillway::Model::Camera
