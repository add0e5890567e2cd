#pragma once
#include "core/point_marker.h"

namespace Quillway::Car {
// The point the car drives to after the boss's death.
class CarLevelExitPoint : public PointMarker<CarLevelExitPoint> {};
}  // namespace Quillway::Car
