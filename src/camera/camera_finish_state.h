#pragma once
#include "camera/camera_state.h"

namespace Quillway::Camera {

// Glides to the finish view point and turns to the fixed world orientation rotationOffset,
// closing the same fraction of the remaining distance and angle every frame, for the rest of the
// level. The finish point's own rotation is not used.
class CameraFinishState : public CameraState {
public:
    Platform::FrameTask Begin(ICameraStateMachine& system) override;

    static void Describe(Platform::TypeBuilder<CameraFinishState>& t);

private:
    void MovoToPointAndAlign(ICameraStateMachine& system);
};

}  // namespace Quillway::Camera
