#include "platform/render/debug_lines.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/render/mat4.h"
#include "platform/render/overlay_painter.h"

namespace Quillway::Platform {

namespace {

// Closer to the eye than this (in clip w, the view depth) a segment is cut.
constexpr float kNearW = 1e-2f;

struct Clip {
    float x, y, w;
};

Clip ToClip(const Mat4& m, Vec3 p) {
    return {m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
            m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
            m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3)};
}

Clip Between(Clip a, Clip b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t}; }

// Cuts the segment p-q to the rectangle (Liang-Barsky); false when none of it is inside. Lines
// that pass close by the eye reach far beyond the screen: only what shows is painted.
bool ClipToRect(Vec2& p, Vec2& q, float x0, float y0, float x1, float y1) {
    const Vec2 d = q - p;
    float t0 = 0, t1 = 1;
    const float edges[4][2] = {{-d.x, p.x - x0}, {d.x, x1 - p.x}, {-d.y, p.y - y0}, {d.y, y1 - p.y}};
    for (const auto& [k, room] : edges) {
        if (k == 0) {
            if (room < 0) return false;
            continue;
        }
        const float t = room / k;
        if (k < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const Vec2 start = p;
    p = start + d * t0;
    q = start + d * t1;
    return true;
}

// Any two axes at right angles to `axis`.
void Across(Vec3 axis, Vec3& u, Vec3& v) {
    axis = axis.Normalized();
    Vec3 other = std::fabs(axis.y) < 0.9f ? Vec3::Up() : Vec3::Right();
    u = Cross(axis, other).Normalized();
    v = Cross(axis, u);
}

}  // namespace

void DebugLines::Circle(Vec3 center, float radius, Color4 color, Vec3 axis) {
    if (!(radius > 0)) return;
    Vec3 u, v;
    Across(axis, u, v);
    Vec3 last = center + u * radius;
    for (int i = 1; i <= kCircleSegments; ++i) {
        const float a = 2 * Mathf::kPi * static_cast<float>(i) / kCircleSegments;
        Vec3 p = center + (u * std::cos(a) + v * std::sin(a)) * radius;
        Line(last, p, color);
        last = p;
    }
}

void DebugLines::Sphere(Vec3 center, float radius, Color4 color) {
    Circle(center, radius, color, Vec3::Up());
    Circle(center, radius, color, Vec3::Right());
    Circle(center, radius, color, Vec3::Forward());
}

void DebugLines::Cross(Vec3 at, float size, Color4 color) {
    const float h = size / 2;
    Line(at - Vec3{h, 0, 0}, at + Vec3{h, 0, 0}, color);
    Line(at - Vec3{0, h, 0}, at + Vec3{0, h, 0}, color);
    Line(at - Vec3{0, 0, h}, at + Vec3{0, 0, h}, color);
}

void DebugLines::Polyline(std::span<const Vec3> points, Color4 color, bool closed) {
    for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], color);
    if (closed && points.size() > 2) Line(points.back(), points.front(), color);
}

void DebugLines::Paint(OverlayPainter& overlay, const Mat4& viewProj, int width, int height, float pixels) const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto screen = [&](Clip c) { return Vec2{(c.x / c.w + 1) * 0.5f * w, (c.y / c.w + 1) * 0.5f * h}; };
    for (const Segment& s : segments_) {
        Clip a = ToClip(viewProj, s.a), b = ToClip(viewProj, s.b);
        if (a.w < kNearW && b.w < kNearW) continue;
        if (a.w < kNearW) a = Between(a, b, (kNearW - a.w) / (b.w - a.w));
        if (b.w < kNearW) b = Between(b, a, (kNearW - b.w) / (a.w - b.w));
        Vec2 p = screen(a), q = screen(b);
        if (!ClipToRect(p, q, -pixels, -pixels, w + pixels, h + pixels)) continue;
        overlay.Line(p, q, pixels, s.color);
    }
}

bool Gizmos::Register(std::string name, std::function<void(Scene&, DebugLines&)> draw) {
    auto& all = const_cast<std::vector<Gizmo>&>(All());
    auto at =
        std::lower_bound(all.begin(), all.end(), name, [](const Gizmo& g, const std::string& n) { return g.name < n; });
    all.insert(at, Gizmo{std::move(name), std::move(draw)});
    return true;
}

const std::vector<Gizmo>& Gizmos::All() {
    static std::vector<Gizmo> all;
    return all;
}

}  // namespace Quillway::Platform
