/*
 * Eases the camera toward its finish pose, one step per frame, starting from wherever it currently
 * is. The loop has no exit of its own, so the state lasts until its task is dropped from outside.
 */
#include "camera/camera_finish_state.h"

#include "model/camera/camera_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"

namespace Quillway::Camera {

QW_REGISTER_ASSET(CameraFinishState, "Quillway.Camera.CameraFinishState");

void CameraFinishState::Describe(Platform::TypeBuilder<CameraFinishState>& t) {
    t.Base<CameraState>();
    t.Entry("States/Camera/FinishState", "FinishState");
}

Platform::FrameTask CameraFinishState::Begin(ICameraStateMachine& system) {
    while (true) {
        MovoToPointAndAlign(system);
        co_await Platform::NextFrame{};
    }
}

void CameraFinishState::MovoToPointAndAlign(ICameraStateMachine& system) {
    const auto& settings = system.Data().FinishState;
    Platform::Transform& camera = system.Transform();
    float dt = Platform::Time::DeltaTime();
    Quat rotation = Quat::Slerp(camera.Rotation(), Quat::Euler(settings.rotationOffset), settings.rotationDamping * dt);
    Vec3 position = camera.Position();
    // Without an alignment point the camera only turns. A damping of 3 at a frame time of 0.02
    // closes 6% of the gap, and the clamp keeps a long frame from overshooting the point.
    if (Platform::Transform* point = system.FinishAlignmentPoint())
        position = position + (point->Position() - position) * Mathf::Clamp01(settings.movementDamping * dt);
    camera.SetPositionAndRotation(position, rotation);
}

}  // namespace Quillway::Camera
