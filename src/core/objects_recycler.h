#pragma once
#include "platform/core/behaviour.h"

namespace Quillway {

// A trigger volume that removes the recyclable objects (bullets) that leave it.
class ObjectsRecycler : public Platform::Behaviour {
public:
    // Something the recycler removes when it leaves the volume.
    class IRecyclerable {
    public:
        virtual ~IRecyclerable() = default;
        virtual void Recycle() = 0;
    };
};

}  // namespace Quillway
