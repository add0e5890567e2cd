#include "camera/camera_follow_state.h"

#include "model/camera/camera_config_data.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Camera {

QW_REGISTER_ASSET(CameraFollowState, "Quillway.Camera.CameraFollowState");

void CameraFollowState::Describe(Platform::TypeBuilder<CameraFollowState>& t) {
    t.Base<CameraState>();
    t.Entry("States/Camera/FollowState", "FollowState");
}

Platform::FrameTask CameraFollowState::Begin(ICameraStateMachine& system) {
    // The asset can outlive a run of this state, so a turn left over from an earlier run is
    // dropped.
    _deltaY = 0;
    while (true) {
        if (!system.PointerHolding()) _deltaY = 0;
        RotateWithTransform(system);
        co_await Platform::NextFrame{};
    }
}

float CameraFollowState::GetHorizontalRotationOffset(ICameraStateMachine& system) const {
    return system.InputDelta().x * system.Data().FollowState.inputSensivity;
}

void CameraFollowState::RotateWithTransform(ICameraStateMachine& system) {
    Platform::Transform* target = system.Target();
    if (!target) return;
    const auto& settings = system.Data().FollowState;
    Platform::Transform& camera = system.Transform();
    Vec3 local = camera.LocalEulerAngles();
    float y = local.y;
    float h = GetHorizontalRotationOffset(system);
    float k = settings.rotationDamping * Platform::Time::DeltaTime();
    float c;
    if (system.PointerHolding()) {
        c = Mathf::Lerp(y, y + _deltaY, k) - y;
        // This frame's drag joins after c is taken, so it shows from the next frame on.
        _deltaY = h + _deltaY - c;
    } else {
        c = Mathf::LerpAngle(y, target->EulerAngles().y, k) - y;
    }
    float yaw = y + c;
    Quat rotation = GetRotation(local, {settings.targetRotationX, yaw, local.z}, system);
    Vec3 position =
        GetPosition(camera.Position(), target->Position(), settings.positionOffset, rotation, settings.movementDamping);
    camera.SetPositionAndRotation(position, rotation);
    // The picture shows the car between its physics steps; the view keeps to it there.
    camera.Owner().GetScene().Drawn().Follow(camera, *target);
}

Quat CameraFollowState::GetRotation(Vec3 currentRotation, Vec3 targetRotation, ICameraStateMachine& system) const {
    float k = system.Data().FollowState.rotationDamping * Platform::Time::DeltaTime();
    // Only the pitch is eased here; the yaw arrives already smoothed and would lag if eased twice.
    return Quat::Euler(Mathf::LerpAngle(currentRotation.x, targetRotation.x, k), targetRotation.y, 0);
}

Vec3 CameraFollowState::GetPosition(Vec3 currentPosition, Vec3 targetPosition, Vec3 offset, Quat smoothedRotation,
                                    float damping) const {
    // offset.z counts backward along the view: at yaw 90 without pitch, offset.z = 6 places the
    // camera 6 units toward -x, before offset.x is added.
    Vec3 f = smoothedRotation * Vec3::Forward();
    return {offset.x + (targetPosition.x - offset.z * f.x),
            Mathf::Lerp(currentPosition.y, targetPosition.y + offset.y, Platform::Time::DeltaTime() * damping),
            targetPosition.z - offset.z * f.z};
}

}  // namespace Quillway::Camera
