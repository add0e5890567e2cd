#pragma once
#include "platform/content/reflect.h"

namespace Quillway::Model::Camera {

// Settings of the camera's level-complete state: none yet.
class LevelCompeleteStateData {
public:
    static void Describe(Platform::TypeBuilder<LevelCompeleteStateData>&) {}
};

}  // namespace Quillway::Model::Camera
