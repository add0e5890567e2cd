#pragma once

namespace Quillway::Camera {

// Marks a state machine that camera states can drive. No operations.
class IStateMachine {
public:
    virtual ~IStateMachine() = default;
};

}  // namespace Quillway::Camera
