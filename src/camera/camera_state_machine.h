#pragma once
#include "camera/i_camera_state_machine.h"
#include "input/i_improved_touchpad.h"
#include "model/camera/camera_config_data.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Camera {

// Runs the camera's current state. Entering a state stops every task of the machine (the
// previous state's) and starts the new state's Begin task, whose first step runs inside the
// switch. The sequence of states is data: the configuration names the first, each state the next.
class CameraStateMachine : public Platform::Behaviour, public ICameraStateMachine {
public:
    // Sets the references, then enters systemData.initState; a second Init restarts there.
    void Init(Platform::Transform* followTarget, const Model::Camera::CameraConfigData& systemData,
              Input::IImprovedTouchpad* touchpad, Platform::Transform* finishAlignmentPoint,
              Platform::RigidBody* physicsBody);
    // An empty state stops the current one and leaves the machine idle.
    void SetState(CameraState* state) override;
    void NextState();
    CameraState* CurrentState() const { return _currentState; }

    Platform::Transform& Transform() const override { return GetTransform(); }
    Platform::RigidBody* PhysicsBody() const override { return _physicsBody.Get(); }
    Platform::Transform* Target() const override { return _target.Get(); }
    bool PointerHolding() const override;
    const Model::Camera::CameraConfigData& Data() const override { return _data; }
    Vec2 InputDelta() const override;
    Platform::Transform* FinishAlignmentPoint() const override { return _finishAlignmentPoint.Get(); }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    static void Describe(Platform::TypeBuilder<CameraStateMachine>&) {}

private:
    CameraState* _currentState = nullptr;
    Platform::Ref<Input::IImprovedTouchpad> _touchpad;
    Platform::Ref<Platform::RigidBody> _physicsBody;
    Platform::Ref<Platform::Transform> _target;
    Model::Camera::CameraConfigData _data;
    Platform::Ref<Platform::Transform> _finishAlignmentPoint;
};

}  // namespace Quillway::Camera
