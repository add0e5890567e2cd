#pragma once
#include "platform/core/behaviour.h"

namespace Quillway {
// Makes its object a top-level object at creation, keeping its world pose, so that it no
// longer follows its authored parent.
class ParentDetacher : public Platform::Behaviour {
public:
    void Awake() override { GetTransform().SetParent(nullptr, true); }
};
}  // namespace Quillway
