#pragma once
#include "core/timers.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

namespace Quillway::Tutorial {

// Stands in for the level root in the path-drawing sample scene: before the first frame it
// connects the camera's ray caster to the main camera and the touch pad and starts the pencil
// on timers of its own, which it ticks with the game frame time. Not for level scenes, where the
// level root does all of this.
class PathDrawingSample : public Platform::Behaviour {
public:
    // After the default-order behaviours, so that their creation steps have run.
    static constexpr int kExecutionOrder = 1;

    void Awake() override;
    void Update() override;

    static void Describe(Platform::TypeBuilder<PathDrawingSample>&) {}

private:
    Timers _timers;
};

}  // namespace Quillway::Tutorial
