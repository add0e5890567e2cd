#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

namespace Quillway {

// A trigger volume that removes the recyclable objects (bullets) that leave it. Anything else
// leaving is left alone.
class ObjectsRecycler : public Platform::Behaviour {
public:
    // Something the recycler removes when it leaves the volume.
    class IRecyclerable {
    public:
        virtual ~IRecyclerable() = default;
        virtual void Recycle() = 0;
    };

    void OnTriggerExit(Platform::Collider& other) override;

    static void Describe(Platform::TypeBuilder<ObjectsRecycler>&) {}
};

}  // namespace Quillway
