#pragma once
#include "camera/camera_state_machine.h"
#include "input/i_improved_touchpad.h"
#include "model/camera/camera_config_data.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// A touch pad whose hold and drag a test sets directly.
class FakeTouchpad : public Platform::Object, public Input::IImprovedTouchpad {
public:
    Vec2 delta;
    bool holding = false;
    Vec2 PointerDelta() const override { return delta; }
    bool PointerHolding() const override { return holding; }
    Platform::Event<>& PointerDown() override { return down; }
    Platform::Event<>& PointerUp() override { return up; }
    Platform::Event<> down, up;
};

// A camera object with a state machine, a target to follow and a finish point.
struct CameraFixture {
    TestEngine t;
    Platform::Scene& scene = t.NewScene("Camera");
    Platform::SceneObject& camera = scene.CreateObject("Camera");
    Platform::SceneObject& target = scene.CreateObject("Target");
    Platform::SceneObject& finish = scene.CreateObject("Finish");
    Camera::CameraStateMachine& machine = camera.AddComponent<Camera::CameraStateMachine>();
    FakeTouchpad pad;
    Model::Camera::CameraConfigData data;

    void Init(Camera::CameraState* initState) {
        data.initState = initState;
        machine.Init(&target.GetTransform(), data, &pad, &finish.GetTransform(), nullptr);
    }
    Platform::Transform& Cam() { return camera.GetTransform(); }
};

}  // namespace Quillway::Testing
