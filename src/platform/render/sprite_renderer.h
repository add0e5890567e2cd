#pragma once
#include "platform/math/color4.h"
#include "platform/math/vec2.h"
#include "platform/render/renderable.h"

namespace Quillway::Platform {

// A flat picture in the 3D scene: `sprite` tinted by `color` (and the material's colour), `size`
// world units wide and high, centred on the object. A billboard always faces the camera; otherwise
// it lies in the object's x/y plane, facing -z.
class SpriteRenderer : public Renderable {
public:
    const Texture* sprite = nullptr;
    Color4 color{1, 1, 1, 1};
    Vec2 size{1, 1};
    bool billboard = true;

    static void Describe(TypeBuilder<SpriteRenderer>& t) {
        t.Base<Renderable>();
        t.Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color);
        t.Field("size", &SpriteRenderer::size).Field("billboard", &SpriteRenderer::billboard);
    }
};

}  // namespace Quillway::Platform
