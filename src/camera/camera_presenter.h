#pragma once
#include "input/i_improved_touchpad.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Camera;
}
namespace Quillway::Path {
class CameraRaycaster;
}

namespace Quillway::Camera {

class CameraStateMachine;

// The level camera's facade for the level root: sets up the state machine (with the camera
// configuration) and the screen ray caster on the same object once, and moves the machine to
// its next state at the level's milestones.
class CameraPresenter : public Platform::Behaviour {
public:
    void Awake() override;
    // Called once by the level root during its creation step.
    void Init(Input::IImprovedTouchpad* touchpad, Platform::Transform* followTarget, Platform::Camera* camera,
              Platform::Transform* finishAlignmentPoint);
    void SwitchToNextState();

    CameraStateMachine* StateMachine() const { return _stateMachine; }

    static void Describe(Platform::TypeBuilder<CameraPresenter>&) {}

private:
    void Setup();

    CameraStateMachine* _stateMachine = nullptr;
    Path::CameraRaycaster* _raycaster = nullptr;
    Platform::Ref<Platform::Transform> _followTarget;
    Platform::Ref<Input::IImprovedTouchpad> _touchpad;
    Platform::Ref<Platform::Camera> _camera;
    Platform::Ref<Platform::Transform> _finishAlignmentPoint;
};

}  // namespace Quillway::Camera
