#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/texture.h"
#include "platform/math/vec2.h"
#include "platform/ui/rect.h"

namespace Quillway::Platform {

// One face of the overlay's font (DejaVu Sans, regular or bold) baked once into a texture, with
// the layout of text lines. CPU only: the renderer uploads the atlas like any other texture.
// Without the font file the atlas is empty, text measures 0 and draws nothing (logged once, on
// the first Get).
class FontAtlas {
public:
    struct GlyphQuad {
        Rect rect;  // screen pixels, (0, 0) bottom left
        Vec2 uv0;   // top-left of the glyph in the atlas (v = 0 is the top row)
        Vec2 uv1;   // bottom-right
    };

    static const FontAtlas& Get(bool bold);
    // The face, baked now if it is not yet; safe on any thread (Get is for the main thread, where
    // a problem with the font file is logged).
    static const FontAtlas& Bake(bool bold);

    bool Loaded() const { return loaded_; }
    const Texture& AtlasTexture() const { return *texture_; }

    // Metrics scaled to a font size in pixels.
    float Ascent(float pixelSize) const { return ascent_ * pixelSize; }
    float Descent(float pixelSize) const { return descent_ * pixelSize; }  // negative
    float LineHeight(float pixelSize) const { return lineHeight_ * pixelSize; }
    // Width of one line of UTF-8 text (no line breaks).
    float LineWidth(std::string_view utf8, float pixelSize) const;
    // Quads of one line with its baseline starting at `origin`.
    void LayoutLine(std::string_view utf8, float pixelSize, Vec2 origin, std::vector<GlyphQuad>& out) const;
    // The lines (views into `utf8`) and the size at which a text fits a box: lines broken at '\n'
    // and wrapped at spaces to `width`, the size shrunk from `pixelSize` (down to kMinFitScale of
    // it) until they fit both ways. A box lower than one line at `pixelSize` still takes one line.
    // Returns the size; the text fits unless the smallest size still overflows (Fits says which).
    static constexpr float kMinFitScale = 0.5f;
    float Fit(std::string_view utf8, float width, float height, float pixelSize,
              std::vector<std::string_view>& lines) const;
    bool Fits(const std::vector<std::string_view>& lines, float width, float height, float pixelSize) const;

    explicit FontAtlas(const char* file);

private:
    struct Glyph {
        float x0, y0, x1, y1;  // offsets from the pen in baked pixels, y down
        float u0, v0, u1, v1;
        float advance;
    };
    const Glyph* Find(unsigned codepoint) const;

    bool loaded_ = false;
    std::string problem_;            // why there is no atlas, for the log
    mutable bool reported_ = false;  // problem_ logged
    float bakedSize_ = 48;
    float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.2f;  // per pixel of font size
    std::vector<Glyph> glyphs_;                                  // codepoints kFirst..kLast
    std::unique_ptr<Texture> texture_;
};

}  // namespace Quillway::Platform
