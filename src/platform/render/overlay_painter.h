#pragma once
#include <string_view>
#include <vector>

#include "platform/math/color4.h"
#include "platform/math/vec2.h"
#include "platform/render/font_atlas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect.h"
#include "platform/ui/widget.h"

namespace Quillway::Platform {

class Image;
class Scene;
class Text;
class Texture;

// The 2D drawing list of the screen overlay, in screen pixels with (0, 0) at the bottom left.
// Things drawn later cover earlier ones. The renderer fills it each drawn frame with the widgets
// of the scene's canvases, then raises Renderer::DrawOverlay so that code can add its own, and
// draws it over the 3D scene. CPU only; the geometry can be inspected in tests.
//
// `rotation` turns a shape by degrees counter-clockwise about `pivot` (screen pixels).
class OverlayPainter {
public:
    struct Vertex {
        Vec2 position;
        Vec2 uv;  // v = 0 is the top row of the texture
        Color4 color;
        // A rounded rectangle's coverage, worked out for each pixel: the point relative to the
        // shape's centre, the half size of its inner (square-cornered) rectangle and the corner
        // radius, in screen pixels, unturned. A radius below 0 covers the whole triangle.
        Vec2 local{};
        Vec2 inner{};
        float radius = -1;
    };
    struct Batch {
        const Texture* texture;  // nullptr: plain colour
        int first;               // first vertex (triangles)
        int count;
    };

    void FillRect(const Rect& rect, Color4 color, const Texture* texture = nullptr, float rotation = 0,
                  Vec2 pivot = {});
    // A textured rectangle showing the part [uv0, uv1] of the texture.
    void FillRectUv(const Rect& rect, Vec2 uv0, Vec2 uv1, Color4 color, const Texture* texture, float rotation = 0,
                    Vec2 pivot = {});
    // The part `rect` of a rectangle `shape` with round corners of `radius` pixels (at most half
    // its shorter side: a pill), its edge antialiased over one pixel.
    void FillRounded(const Rect& rect, const Rect& shape, float radius, Vec2 uv0, Vec2 uv1, Color4 color,
                     const Texture* texture = nullptr, float rotation = 0, Vec2 pivot = {});
    // A pie slice of the rectangle about its centre: from `startDegrees` (counter-clockwise from
    // +x) over `sweepDegrees` (negative: clockwise).
    void FillRadial(const Rect& rect, float startDegrees, float sweepDegrees, Color4 color,
                    const Texture* texture = nullptr, float rotation = 0, Vec2 pivot = {});
    // A straight line `width` pixels wide from a to b, in one colour.
    void Line(Vec2 a, Vec2 b, float width, Color4 color);
    // Text lines (split at '\n') in a rectangle, as given (a widget's text is fitted to its box); alignment 0 left /
    // bottom, 0.5 centre, 1 right / top.
    void DrawText(std::string_view text, const Rect& rect, float pixelSize, Color4 color, bool bold = false,
                  float hAlign = 0.5f, float vAlign = 0.5f, float rotation = 0, Vec2 pivot = {});

    // Widgets of the screen overlay as laid out.
    void DrawImage(const Image& image, const Widget::Layout& layout);
    void DrawText(const Text& text, const Widget::Layout& layout);
    void DrawCanvas(const Canvas& canvas);
    void DrawCanvases(const Scene& scene);

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    bool Empty() const { return vertices_.empty(); }
    void Clear();

private:
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Texture* texture);
    Vec2 Turn(Vec2 p, float rotation, Vec2 pivot) const;
    // Draws lines_ as a block aligned in the rectangle.
    void DrawLines(const FontAtlas& font, const Rect& rect, float pixelSize, Color4 color, float hAlign, float vAlign,
                   float rotation, Vec2 pivot);

    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    // Kept for their room: a drawn frame allocates nothing once they have grown.
    std::vector<std::string_view> lines_;
    std::vector<FontAtlas::GlyphQuad> quads_;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas::Item> items_;
};

}  // namespace Quillway::Platform
