#pragma once
#include "platform/content/asset.h"
#include "platform/core/frame_task.h"

namespace Quillway::Camera {

// A state asset of a machine that drives its states through the interface TMachine. Authored and
// stored like the configuration assets, and shared by every machine that uses it, so a state
// keeps no per-machine data of its own.
template <class TMachine>
class State : public Platform::Asset {
public:
    // The state's work while it is current, run as a frame task on the machine.
    virtual Platform::FrameTask Begin(TMachine& stateMachine) = 0;
};

}  // namespace Quillway::Camera
