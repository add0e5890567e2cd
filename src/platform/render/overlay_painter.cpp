#include "platform/render/overlay_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/content/texture.h"
#include "platform/core/scene.h"
#include "platform/math/mathf.h"
#include "platform/render/font_atlas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Quillway::Platform {

void OverlayPainter::Clear() {
    // Both lists go together, since batches index into the vertices; clearing keeps their
    // capacity.
    vertices_.clear();
    batches_.clear();
}

// Turns about the pivot, with y up: (10, 0) about (0, 0) by 90 degrees becomes (0, 10). A zero
// rotation returns the point exactly, without rounding.
Vec2 OverlayPainter::Turn(Vec2 p, float rotation, Vec2 pivot) const {
    if (rotation == 0) return p;
    float a = rotation * Mathf::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    Vec2 d = p - pivot;
    return pivot + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};
}

void OverlayPainter::Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Texture* texture) {
    // Only the last batch can be extended, because merging with an older one would change what
    // covers what: textures A, B, A give three batches. The start index is taken before the
    // vertices are added.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    batches_.back().count += 3;
}

void OverlayPainter::Line(Vec2 a, Vec2 b, float width, Color4 color) {
    Vec2 d = b - a;
    const float length = d.Length();
    if (length <= 0 || width <= 0 || color.a <= 0) return;
    Vec2 side = Vec2{-d.y, d.x} * (width * 0.5f / length);
    Vertex p{a + side, {0, 0}, color}, q{a - side, {0, 0}, color}, r{b - side, {0, 0}, color},
        s{b + side, {0, 0}, color};
    Triangle(p, q, r, nullptr);
    Triangle(p, r, s, nullptr);
}

void OverlayPainter::FillRect(const Rect& r, Color4 color, const Texture* texture, float rotation, Vec2 pivot) {
    FillRectUv(r, {0, 0}, {1, 1}, color, texture, rotation, pivot);
}

void OverlayPainter::FillRectUv(const Rect& r, Vec2 uv0, Vec2 uv1, Color4 color, const Texture* texture, float rotation,
                                Vec2 pivot) {
    FillRounded(r, r, -1, uv0, uv1, color, texture, rotation, pivot);
}

void OverlayPainter::FillRounded(const Rect& r, const Rect& shape, float radius, Vec2 uv0, Vec2 uv1, Color4 color,
                                 const Texture* texture, float rotation, Vec2 pivot) {
    if (r.Width() <= 0 || r.Height() <= 0 || color.a <= 0) return;
    if (radius >= 0) radius = std::min(radius, std::min(shape.Width(), shape.Height()) * 0.5f);
    const Vec2 c = shape.Center();
    const Vec2 inner{std::max(0.0f, shape.Width() * 0.5f - radius), std::max(0.0f, shape.Height() * 0.5f - radius)};
    auto vertex = [&](Vec2 p, Vec2 uv) { return Vertex{Turn(p, rotation, pivot), uv, color, p - c, inner, radius}; };
    Vertex bl = vertex(r.min, {uv0.x, uv1.y});
    Vertex br = vertex({r.max.x, r.min.y}, {uv1.x, uv1.y});
    Vertex tr = vertex(r.max, {uv1.x, uv0.y});
    Vertex tl = vertex({r.min.x, r.max.y}, {uv0.x, uv0.y});
    Triangle(bl, br, tr, texture);
    Triangle(bl, tr, tl, texture);
}

void OverlayPainter::FillRadial(const Rect& r, float start, float sweep, Color4 color, const Texture* texture,
                                float rotation, Vec2 pivot) {
    if (r.Width() <= 0 || r.Height() <= 0 || color.a <= 0 || sweep == 0) return;
    sweep = Mathf::Clamp(sweep, -360.0f, 360.0f);
    Vec2 c = r.Center();
    // A point where the ray from the centre at angle a leaves the rectangle, so a full sweep
    // covers the whole rectangle (as a filled image does), not an inscribed disc.
    auto edge = [&](float deg) {
        float a = deg * Mathf::kDeg2Rad;
        float dx = std::cos(a), dy = std::sin(a);
        float hx = r.Width() * 0.5f, hy = r.Height() * 0.5f;
        // The nearer side stops the ray. In a 200 by 100 rectangle at 0 degrees, the right side is
        // 100 away; the ray runs parallel to the top and bottom, so 1e9 stands in for a division
        // by zero and loses the minimum.
        float t = std::min(std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e9f,
                           std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e9f);
        return c + Vec2{dx * t, dy * t};
    };
    auto vertex = [&](Vec2 p) {
        // Taken from the unturned point, so the picture turns with the shape.
        Vec2 uv{(p.x - r.min.x) / r.Width(), 1 - (p.y - r.min.y) / r.Height()};
        return Vertex{Turn(p, rotation, pivot), uv, color};
    };
    // Between the rectangle's corners the edge is straight, so the fan needs only the sweep's ends
    // and the corners it passes.
    float dir = sweep > 0 ? 1.0f : -1.0f, span = std::fabs(sweep);
    // Distances in degrees from the start, measured along the sweep's direction, so both
    // directions sort in ascending order.
    std::vector<float> offsets{0, span};
    const Vec2 corners[4] = {r.max, {r.min.x, r.max.y}, r.min, {r.max.x, r.min.y}};
    for (Vec2 k : corners) {
        float ka = std::atan2(k.y - c.y, k.x - c.x) * Mathf::kRad2Deg;
        // For a square with start 0 and sweep 90, the corner at 45 degrees gives 45 and is kept,
        // while the one at 135 lies beyond the span. The offsets 0, 45, 90 then make two
        // triangles. Corners exactly on an end are left out, as they would add an empty triangle.
        float off = Mathf::Repeat((ka - start) * dir, 360.0f);
        if (off > 0 && off < span) offsets.push_back(off);
    }
    std::sort(offsets.begin(), offsets.end());
    Vertex centre = vertex(c);
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        Triangle(centre, vertex(edge(start + dir * offsets[i])), vertex(edge(start + dir * offsets[i + 1])), texture);
}

void OverlayPainter::DrawText(std::string_view text, const Rect& r, float pixelSize, Color4 color, bool bold,
                              float hAlign, float vAlign, float rotation, Vec2 pivot) {
    if (text.empty() || pixelSize <= 0 || color.a <= 0) return;
    const FontAtlas& font = FontAtlas::Get(bold);
    if (!font.Loaded()) return;
    lines_.clear();
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        lines_.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    DrawLines(font, r, pixelSize, color, hAlign, vAlign, rotation, pivot);
}

void OverlayPainter::DrawLines(const FontAtlas& font, const Rect& r, float pixelSize, Color4 color, float hAlign,
                               float vAlign, float rotation, Vec2 pivot) {
    float lineH = font.LineHeight(pixelSize);
    float blockH = lineH * static_cast<float>(lines_.size());
    float blockTop = r.max.y - (r.Height() - blockH) * (1 - vAlign);
    for (size_t i = 0; i < lines_.size(); ++i) {
        float w = font.LineWidth(lines_[i], pixelSize);
        Vec2 origin{r.min.x + (r.Width() - w) * hAlign,
                    blockTop - lineH * static_cast<float>(i) - font.Ascent(pixelSize)};
        quads_.clear();
        font.LayoutLine(lines_[i], pixelSize, origin, quads_);
        for (auto& q : quads_) FillRectUv(q.rect, q.uv0, q.uv1, color, &font.AtlasTexture(), rotation, pivot);
    }
}

void OverlayPainter::DrawImage(const Image& image, const Widget::Layout& l) {
    Color4 c = image.color;
    const Texture* t = image.picture;
    if (image.fillMethod == FillMethod::Radial360) {
        float sweep = image.RadialSweepDegrees();
        if (std::fabs(sweep) >= 360.0f)
            FillRect(l.rect, c, t, l.rotation, l.pivotPoint);
        else
            FillRadial(l.rect, image.RadialStartDegrees(), sweep, c, t, l.rotation, l.pivotPoint);
        return;
    }
    Rect f = image.FilledRect(l.rect);
    // The picture is cut, not squeezed, by a linear fill.
    Vec2 uv0{(f.min.x - l.rect.min.x) / std::max(1e-6f, l.rect.Width()),
             1 - (f.max.y - l.rect.min.y) / std::max(1e-6f, l.rect.Height())};
    Vec2 uv1{(f.max.x - l.rect.min.x) / std::max(1e-6f, l.rect.Width()),
             1 - (f.min.y - l.rect.min.y) / std::max(1e-6f, l.rect.Height())};
    if (image.cornerRadius > 0)
        FillRounded(f, l.rect, image.cornerRadius * l.scale.y, uv0, uv1, c, t, l.rotation, l.pivotPoint);
    else
        FillRectUv(f, uv0, uv1, c, t, l.rotation, l.pivotPoint);
}

void OverlayPainter::DrawText(const Text& text, const Widget::Layout& l) {
    const std::string& s = text.GetText();
    float size = text.fontSize * l.scale.y;
    if (s.empty() || size <= 0 || text.color.a <= 0) return;
    const FontAtlas& font = FontAtlas::Get(text.bold);
    if (!font.Loaded()) return;
    // A widget's text stays inside its box at any screen shape: wrapped, then shrunk.
    size = font.Fit(s, l.rect.Width(), l.rect.Height(), size, lines_);
    DrawLines(font, l.rect, size, text.color, text.HorizontalAlignment(), text.VerticalAlignment(), l.rotation,
              l.pivotPoint);
}

void OverlayPainter::DrawCanvas(const Canvas& canvas) {
    canvas.DrawList(items_);
    for (const Canvas::Item& item : items_) {
        // Image before text, so an item with both shows its text on top.
        if (item.image) DrawImage(*item.image, item.layout);
        if (item.text) DrawText(*item.text, item.layout);
    }
}

void OverlayPainter::DrawCanvases(const Scene& scene) {
    Canvas::InDrawOrder(scene, canvases_);
    for (const Canvas* c : canvases_) DrawCanvas(*c);
}

}  // namespace Quillway::Platform
