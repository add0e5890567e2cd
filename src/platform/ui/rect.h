#pragma once
#include "platform/math/vec2.h"

namespace Quillway::Platform {

// An axis-aligned rectangle of the screen in pixels, (0, 0) at the bottom left.
struct Rect {
    Vec2 min, max;
    constexpr Vec2 Size() const { return max - min; }
    constexpr Vec2 Center() const { return (min + max) * 0.5f; }
    constexpr float Width() const { return max.x - min.x; }
    constexpr float Height() const { return max.y - min.y; }
    // Edges included on the low side only, so two abutting widgets never both contain a point.
    constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    constexpr bool operator==(const Rect& o) const { return min == o.min && max == o.max; }
};

}  // namespace Quillway::Platform
