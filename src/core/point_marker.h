#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway {

// The shape shared by the level's point markers: one authored transform, read through TargetPoint.
template <class Self>
class PointMarker : public Platform::Behaviour {
public:
    Platform::Transform* TargetPoint() const { return targetPoint.Get(); }
    static void Describe(Platform::TypeBuilder<Self>& t) {
        t.Field("targetPoint", static_cast<Platform::Ref<Platform::Transform> Self::*>(&PointMarker::targetPoint));
    }

    Platform::Ref<Platform::Transform> targetPoint;
};

}  // namespace Quillway
