/*
 * Stores a line's points as authored and converts them to world space only when asked, leaving the
 * stored list unchanged.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/transform.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(LineRenderer, "Platform.LineRenderer");

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    // Copied before the resize, which may move or drop the last point: growing {a, b} to 4 gives
    // {a, b, b, b}.
    Vec3 fill = positions_.empty() ? Vec3{} : positions_.back();
    positions_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPositions(std::span<const Vec3> points) { positions_.assign(points.begin(), points.end()); }

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index < 0 || index >= PositionCount()) return;
    positions_[static_cast<size_t>(index)] = p;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    std::vector<Vec3> out;
    WorldPositions(out);
    return out;
}

void LineRenderer::WorldPositions(std::vector<Vec3>& out) const {
    // Assigning reuses the capacity of `out`; its old contents are lost.
    out.assign(positions_.begin(), positions_.end());
    if (useWorldSpace) return;
    const Transform& t = GetTransform();
    for (Vec3& p : out) p = t.TransformPoint(p);
}

}  // namespace Quillway::Platform
