#pragma once
#include "camera/camera_state.h"

namespace Quillway::Camera {

// A state without work: the camera stays where the scene placed it while the player draws.
class CameraPathDrawingState : public CameraState {
public:
    static void Describe(Platform::TypeBuilder<CameraPathDrawingState>& t) {
        t.Base<CameraState>();
        t.Entry("States/Camera/PathDrawingState", "PathDrawingState");
    }
};

}  // namespace Quillway::Camera
