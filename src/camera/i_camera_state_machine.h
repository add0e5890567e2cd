#pragma once
#include "camera/i_state_machine.h"
#include "platform/math/vec2.h"

namespace Quillway::Platform {
class RigidBody;
class Transform;
}  // namespace Quillway::Platform

namespace Quillway::Model::Camera {
class CameraConfigData;
}

namespace Quillway::Camera {

class CameraState;

// The camera state machine as its states see it: the camera, what to follow, the player's drag
// and the camera configuration, and the way to move to another state.
class ICameraStateMachine : public IStateMachine {
public:
    virtual Platform::Transform& Transform() const = 0;    // the camera's own transform
    virtual Platform::RigidBody* PhysicsBody() const = 0;  // may be absent
    virtual Platform::Transform* Target() const = 0;       // what the camera follows
    virtual bool PointerHolding() const = 0;
    virtual const Model::Camera::CameraConfigData& Data() const = 0;
    virtual Vec2 InputDelta() const = 0;  // the touch pad's drag this frame
    virtual Platform::Transform* FinishAlignmentPoint() const = 0;
    virtual void SetState(CameraState* state) = 0;
};

}  // namespace Quillway::Camera
