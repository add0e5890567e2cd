#pragma once
#include "camera/camera_state.h"

namespace Quillway::Camera {

// A state without work: the camera stays where it is once the level is complete.
class CameraLevelCompleteState : public CameraState {
public:
    static void Describe(Platform::TypeBuilder<CameraLevelCompleteState>& t) { t.Base<CameraState>(); }
};

}  // namespace Quillway::Camera
