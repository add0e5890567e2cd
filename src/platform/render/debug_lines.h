#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/math/color4.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

struct Mat4;
class OverlayPainter;
class Scene;

// World-space line segments that tools draw over one frame's picture (the editor's gizmos): thin,
// one colour each, over the scene (never hidden by it) and under the game's own interface. The
// renderer asks for them through Renderer::DrawDebugLines and paints them into the overlay.
class DebugLines {
public:
    struct Segment {
        Vec3 a, b;
        Color4 color;
    };
    static constexpr int kCircleSegments = 48;

    void Line(Vec3 a, Vec3 b, Color4 color) { segments_.push_back({a, b, color}); }
    // A circle about `axis` (the ground plane's, by default).
    void Circle(Vec3 center, float radius, Color4 color, Vec3 axis = Vec3::Up());
    // Two upright circles and a level one: a sphere's outline.
    void Sphere(Vec3 center, float radius, Color4 color);
    void Cross(Vec3 at, float size, Color4 color);
    void Polyline(std::span<const Vec3> points, Color4 color, bool closed = false);

    const std::vector<Segment>& Segments() const { return segments_; }
    bool Empty() const { return segments_.empty(); }
    void Clear() { segments_.clear(); }

    // The segments seen through a camera's view-projection (clip space), as lines `pixels` wide in
    // a width x height screen (origin at the bottom left); cut where they pass behind the near
    // plane.
    void Paint(OverlayPainter& overlay, const Mat4& viewProj, int width, int height, float pixels = 2) const;

private:
    std::vector<Segment> segments_;
};

// Named debug drawings of what the game knows (an AI's ranges, a barrel's blast) that a tool
// switches on and off: game code registers them from static initialisers (the engine knows no
// game components), the inspector lists them.
struct Gizmo {
    std::string name;
    std::function<void(Scene&, DebugLines&)> draw;
};
class Gizmos {
public:
    static bool Register(std::string name, std::function<void(Scene&, DebugLines&)> draw);
    // In name order.
    static const std::vector<Gizmo>& All();
};

}  // namespace Quillway::Platform
