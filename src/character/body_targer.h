#pragma once
#include "core/point_marker.h"

namespace Quillway::Character {
// On the car and on enemies: the point of the body that is aimed at.
class BodyTarger : public PointMarker<BodyTarger> {};
}  // namespace Quillway::Character
