#pragma once
#include "platform/content/asset.h"

namespace Quillway::PluggableAI {

// Something a state does for its controller: every frame (Act), and when the state is entered
// (OnBegin) or left (OnExit). An action is an asset shared by every controller whose states
// list it, at the same time, so it keeps no data of its own: whatever a character must remember
// lives on its controller `T`. Each operation does nothing unless a concrete action overrides it.
template <class T>
class Action : public Platform::Asset {
public:
    virtual void Act(T& controller) {}
    virtual void OnBegin(T& controller) {}
    virtual void OnExit(T& controller) {}
};

}  // namespace Quillway::PluggableAI
