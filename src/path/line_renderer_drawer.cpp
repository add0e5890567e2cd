#include "path/line_renderer_drawer.h"

#include "platform/core/log.h"
#include "platform/render/line_renderer.h"

namespace Quillway::Path {

LineRendererDrawer::LineRendererDrawer(Platform::LineRenderer* lineRenderer, float pointMinDistance)
    : _lineRenderer(lineRenderer), _minDistance(pointMinDistance) {
    // Room for a long route, here and in the line, so that neither grows while the player drags.
    _points.reserve(kRoomForPoints);
    if (lineRenderer) lineRenderer->Reserve(kRoomForPoints);
}

Vec3 LineRendererDrawer::PreviousPoint() const {
    if (_points.size() < 2) {
        Platform::Log::Error(
            "Quillway.Path.LineRendererDrawer: Points count is less than zero or equals one. Must have two or more "
            "points");
        return Vec3::Zero();
    }
    return _points[_points.size() - 2];
}

Vec3 LineRendererDrawer::LastPoint() const { return _points.empty() ? Vec3::Zero() : _points.back(); }

void LineRendererDrawer::AddPoint(Vec3 point) {
    // Measured from the point before the last, so the last point may sit closer than the spacing.
    if (_points.size() > 1 && Distance(point, PreviousPoint()) < _minDistance) return;
    IncreasePoints(point);
}

void LineRendererDrawer::Reset() {
    _points.clear();
    if (Platform::LineRenderer* line = _lineRenderer.Get()) line->SetPositionCount(0);
}

void LineRendererDrawer::IncreasePoints(Vec3 point) {
    _points.push_back(point);
    if (Platform::LineRenderer* line = _lineRenderer.Get()) {
        line->SetPositionCount(static_cast<int>(_points.size()));
        line->SetPositions(_points);
    }
}

}  // namespace Quillway::Path
