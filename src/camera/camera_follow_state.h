#pragma once
#include "camera/camera_state.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Camera {

// Follows the car trunk's target point from behind and turns with the car's heading; while the
// touch pad is held it turns with the player's horizontal drag instead and keeps that turn until
// the release, when it swings back to the car's heading. The pitch always eases toward
// targetRotationX and the roll is 0. Only the height is smoothed: the horizontal position is
// recomputed from the target every frame.
//
// The pending turn lives on the asset, so one follow state serves one camera at a time. The
// state reads the camera's local angles and writes its world rotation: the camera must have no
// rotated parent.
class CameraFollowState : public CameraState {
public:
    Platform::FrameTask Begin(ICameraStateMachine& system) override;

    static void Describe(Platform::TypeBuilder<CameraFollowState>& t);

private:
    void RotateWithTransform(ICameraStateMachine& system);
    float GetHorizontalRotationOffset(ICameraStateMachine& system) const;
    Quat GetRotation(Vec3 currentRotation, Vec3 targetRotation, ICameraStateMachine& system) const;
    Vec3 GetPosition(Vec3 currentPosition, Vec3 targetPosition, Vec3 offset, Quat smoothedRotation,
                     float damping) const;

    float _deltaY = 0;  // degrees of drag not yet turned into camera rotation
};

}  // namespace Quillway::Camera
