#pragma once
#include <string>

#include "platform/content/reflect.h"
#include "platform/math/vec3.h"

namespace Quillway::Model::Camera {

// Settings of the camera state that flies to the finish view.
class FinishStateData {
private:
    // Designer note kept in the asset; no code reads it.
    std::string Info = "камера двигается к точке размещенной на сцене ''";

public:
    Vec3 rotationOffset{0, 0, 0};
    float movementDamping = 0;
    float rotationDamping = 0;

    static void Describe(Platform::TypeBuilder<FinishStateData>& t);
};

}  // namespace Quillway::Model::Camera
