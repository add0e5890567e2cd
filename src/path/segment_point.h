#pragma once
#include "platform/core/behaviour.h"

namespace Quillway::Path {

// Marks an end of the path on the object whose collider the drawing ray hits (that object's
// layer must be one of the path layers). The level root hides every marker once the path exists.
class SegmentPoint : public Platform::Behaviour {
public:
    ~SegmentPoint() override = 0;
};

inline SegmentPoint::~SegmentPoint() = default;

}  // namespace Quillway::Path
