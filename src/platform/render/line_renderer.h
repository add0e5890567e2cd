#pragma once
#include <span>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/render/renderable.h"

namespace Quillway::Platform {

// A polyline drawn as a flat ribbon of `width` lying in the ground plane (facing up), in the
// material's colour. Positions are world points when `useWorldSpace` is set, otherwise points in
// the object's local space.
class LineRenderer : public Renderable {
public:
    float width = 0.3f;
    bool useWorldSpace = true;

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with copies of the last point (or zeros) and shrinks from the end; negatives read as 0.
    void SetPositionCount(int count);
    // Replaces all points; the count follows the span.
    void SetPositions(std::span<const Vec3> points);
    // Room for `count` points, so that a line drawn point by point does not grow its list.
    void Reserve(int count) { positions_.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    const std::vector<Vec3>& GetPositions() const { return positions_; }
    Vec3 GetPosition(int index) const;    // (0, 0, 0) out of range
    void SetPosition(int index, Vec3 p);  // ignored out of range
    // The points in world space, whatever `useWorldSpace` says.
    std::vector<Vec3> WorldPositions() const;
    void WorldPositions(std::vector<Vec3>& into) const;  // into a list kept for its room

    // Authored points: "positions": [[x, y, z], ...].
    static void Describe(TypeBuilder<LineRenderer>& t) {
        t.Base<Renderable>();
        t.Field("width", &LineRenderer::width).Field("useWorldSpace", &LineRenderer::useWorldSpace);
        t.Field("positions", &LineRenderer::positions_);
    }

private:
    std::vector<Vec3> positions_;
};

}  // namespace Quillway::Platform
