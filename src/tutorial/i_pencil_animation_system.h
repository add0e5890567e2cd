#pragma once
#include "platform/core/event.h"

namespace Quillway::Platform {
class Animator;
}
namespace Quillway::Model::Tutorial {
class TutorialAnimationStates;
}

namespace Quillway::Tutorial {

// The pencil's animation as its drawer drives it: one of three bool states at a time, and a
// report each frame in which the draw or the disappear state has played to its end.
class IPencilAnimationSystem {
public:
    virtual ~IPencilAnimationSystem() = default;
    virtual Platform::Event<>& DrawFinished() = 0;
    virtual Platform::Event<>& DisappearFinished() = 0;
    virtual void Init(Platform::Animator* animator, const Model::Tutorial::TutorialAnimationStates& statesData) = 0;
    virtual void Idle() = 0;
    virtual void Draw() = 0;
    virtual void Disappear() = 0;
    virtual void Stop() = 0;
};

}  // namespace Quillway::Tutorial
