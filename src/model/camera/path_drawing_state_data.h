#pragma once
#include "platform/content/reflect.h"

namespace Quillway::Model::Camera {

// Settings of the camera's path-drawing state: none yet.
class PathDrawingStateData {
public:
    static void Describe(Platform::TypeBuilder<PathDrawingStateData>&) {}
};

}  // namespace Quillway::Model::Camera
