#pragma once
#include "core/point_marker.h"

namespace Quillway::Camera {
// Where the camera ends up at the finish.
class CameraFinishPoint : public PointMarker<CameraFinishPoint> {};
}  // namespace Quillway::Camera
