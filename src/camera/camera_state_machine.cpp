/*
 * Keeps one current state, forwards the frame callbacks to it, and gives it the camera, target and
 * input through the interface. A switch runs from NextState through the state's own Next back into
 * SetState.
 */
#include "camera/camera_state_machine.h"

#include "camera/camera_state.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Camera {

QW_REGISTER_BEHAVIOUR(CameraStateMachine, "Quillway.Camera.CameraStateMachine");

void CameraStateMachine::Init(Platform::Transform* followTarget, const Model::Camera::CameraConfigData& systemData,
                              Input::IImprovedTouchpad* touchpad, Platform::Transform* finishAlignmentPoint,
                              Platform::RigidBody* physicsBody) {
    _target = followTarget;
    // The machine keeps its own copy, and states read that one through Data().
    _data = systemData;
    _touchpad = touchpad;
    _finishAlignmentPoint = finishAlignmentPoint;
    _physicsBody = physicsBody;
    // Must come last: the first step of Begin runs inside this call and may already read the
    // references above.
    SetState(systemData.initState);
}

void CameraStateMachine::SetState(CameraState* state) {
    StopAllTasks();
    _currentState = state;
    if (state) StartTask(state->Begin(*this));
}

void CameraStateMachine::NextState() {
    // A state without a successor passes null to SetState; the machine is then idle and further
    // calls do nothing.
    if (_currentState) _currentState->Next(*this);
}

bool CameraStateMachine::PointerHolding() const {
    Input::IImprovedTouchpad* pad = _touchpad.Get();
    // A touch pad that is gone reads as not held, and its drag as zero.
    return pad && pad->PointerHolding();
}

Vec2 CameraStateMachine::InputDelta() const {
    Input::IImprovedTouchpad* pad = _touchpad.Get();
    return pad ? pad->PointerDelta() : Vec2{};
}

void CameraStateMachine::Update() {
    if (_currentState) _currentState->UpdateLocal(*this, Platform::Time::DeltaTime());
}

void CameraStateMachine::FixedUpdate() {
    if (_currentState) _currentState->FixedUpdateLocal(*this, Platform::Time::FixedDeltaTime());
}

void CameraStateMachine::LateUpdate() {
    if (_currentState) _currentState->LateUpdateLocal(*this, Platform::Time::DeltaTime());
}

}  // namespace Quillway::Camera
