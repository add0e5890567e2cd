#pragma once
#include "core/point_marker.h"

namespace Quillway::Car {
// On the car: the point the camera follows.
class TrunkTargetPoint : public PointMarker<TrunkTargetPoint> {};
}  // namespace Quillway::Car
