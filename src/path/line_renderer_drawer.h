#pragma once
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class LineRenderer;
}

namespace Quillway::Path {

// The points of a drawn line and the polyline that shows them. A point is taken only when it
// lies at least `minDistance` from the point before the last one, which thins the per-frame
// stream of finger (or nib) positions; the first two points are always taken. Owned by the
// drawer that creates it; the line renderer is not owned and may be destroyed first.
class LineRendererDrawer {
public:
    LineRendererDrawer(Platform::LineRenderer* lineRenderer, float pointMinDistance);

    // The list itself: later changes show in it.
    std::vector<Vec3>& Points() { return _points; }
    const std::vector<Vec3>& Points() const { return _points; }
    // The second-to-last point; with fewer than two points an error is logged and (0, 0, 0) given.
    Vec3 PreviousPoint() const;
    // The last point, or (0, 0, 0) when there is none.
    Vec3 LastPoint() const;

    void AddPoint(Vec3 point);
    // Empties the list and the line.
    void Reset();

private:
    static constexpr int kRoomForPoints = 512;

    void IncreasePoints(Vec3 point);

    Platform::Ref<Platform::LineRenderer> _lineRenderer;
    std::vector<Vec3> _points;
    float _minDistance;
};

}  // namespace Quillway::Path
