#pragma once
#include "core/point_marker.h"

namespace Quillway::Car {
// The point the car turns to when it reaches the end of its path.
class CarFinishPoint : public PointMarker<CarFinishPoint> {};
}  // namespace Quillway::Car
