/*
 * Passes the level's references on to the state machine and the ray caster found on its own
 * object. Awake must run before Init, because Setup works with the components looked up there and
 * skips one that is absent. Later switches go through the machine to the current state, which
 * knows its successor.
 */
#include "camera/camera_presenter.h"

#include "camera/camera_state_machine.h"
#include "model/camera/camera_config_data.h"
#include "model/require_config.h"
#include "path/camera_raycaster.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/camera.h"

namespace Quillway::Camera {

QW_REGISTER_BEHAVIOUR(CameraPresenter, "Quillway.Camera.CameraPresenter");

void CameraPresenter::Awake() {
    _stateMachine = GetComponent<CameraStateMachine>();
    _raycaster = GetComponent<Path::CameraRaycaster>();
}

void CameraPresenter::Init(Input::IImprovedTouchpad* touchpad, Platform::Transform* followTarget,
                           Platform::Camera* camera, Platform::Transform* finishAlignmentPoint) {
    _touchpad = touchpad;
    _followTarget = followTarget;
    _camera = camera;
    _finishAlignmentPoint = finishAlignmentPoint;
    Setup();
}

void CameraPresenter::Setup() {
    auto* body = GetComponent<Platform::RigidBody>();
    // A missing configuration asset has been logged by the lookup; the camera then stays put.
    if (const auto* data = Model::RequireConfig<Model::Camera::CameraConfigData>(); data && _stateMachine)
        _stateMachine->Init(_followTarget.Get(), *data, _touchpad.Get(), _finishAlignmentPoint.Get(), body);
    // Kept outside the configuration check, so the ray caster is set up even when the camera has
    // no configuration.
    if (_raycaster) _raycaster->Init(_camera.Get(), _touchpad.Get());
}

void CameraPresenter::SwitchToNextState() {
    if (_stateMachine) _stateMachine->NextState();
}

}  // namespace Quillway::Camera
