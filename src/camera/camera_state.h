#pragma once
#include "camera/i_camera_state_machine.h"
#include "camera/state.h"
#include "platform/content/reflect.h"

namespace Quillway::Camera {

// The base of the camera's states. The sequence of states is data: each state names the one
// that follows it in `_nextState`, and the camera configuration names the first.
class CameraState : public State<ICameraStateMachine> {
public:
    ~CameraState() override = 0;

    // By default a task that ends at once and does nothing.
    Platform::FrameTask Begin(ICameraStateMachine& stateMachine) override { return Platform::FrameTask::Empty(); }
    virtual void Next(ICameraStateMachine& stateMachine) { stateMachine.SetState(_nextState); }
    virtual void UpdateLocal(ICameraStateMachine& system, float deltaTime) {}
    virtual void FixedUpdateLocal(ICameraStateMachine& system, float fixedDeltaTime) {}
    virtual void LateUpdateLocal(ICameraStateMachine& system, float deltaTime) {}

    // Derived states list these fields first: t.Base<CameraState>().
    static void Describe(Platform::TypeBuilder<CameraState>& t) { t.Field("_nextState", &CameraState::_nextState); }

protected:
    CameraState* _nextState = nullptr;  // authored: {"asset": "camera/FollowState"}
};

inline CameraState::~CameraState() = default;

}  // namespace Quillway::Camera
