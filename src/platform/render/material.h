#pragma once
#include "platform/content/reflect.h"
#include "platform/content/texture.h"
#include "platform/math/color4.h"

namespace Quillway::Platform {

// How a surface looks: a colour that tints the main texture (none: plain colour), lit by the
// scene's light unless unlit, blended over what lies behind when transparent. A plain value:
// renderers hold one each (copies are independent) or share a MaterialAsset.
struct Material {
    Color4 color{1, 1, 1, 1};
    const Texture* mainTexture = nullptr;
    bool unlit = false;
    bool transparent = false;

    bool operator==(const Material&) const = default;

    static void Describe(TypeBuilder<Material>& t) {
        t.Field("color", &Material::color).Field("mainTexture", &Material::mainTexture);
        t.Field("unlit", &Material::unlit).Field("transparent", &Material::transparent);
    }
};

}  // namespace Quillway::Platform
