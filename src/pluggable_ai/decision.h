#pragma once
#include "platform/content/asset.h"

namespace Quillway::PluggableAI {

// A question a transition asks of its controller. Shared like actions: it keeps no data.
template <class T>
class Decision : public Platform::Asset {
public:
    virtual bool Decide(T& controller) = 0;
};

}  // namespace Quillway::PluggableAI
