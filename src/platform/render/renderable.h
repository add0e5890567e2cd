#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/render/material.h"
#include "platform/render/material_asset.h"

namespace Quillway::Platform {

// The base of everything the renderer draws in the 3D scene (meshes, lines, sprites, particles).
// A renderer is drawn while its object is active, the behaviour enabled and `visible` set.
//
// Materials: a renderer draws either a shared MaterialAsset (`sharedMaterial`, authored or set by
// code; changes to the asset show on every renderer that shares it) or its own `material` value.
// MaterialInstance() gives the renderer a private copy of whatever it draws now and returns it for
// editing, so tinting one renderer never changes another.
class Renderable : public Behaviour {
public:
    Material material;
    const MaterialAsset* sharedMaterial = nullptr;
    bool visible = true;

    const Material& GetMaterial() const { return sharedMaterial ? sharedMaterial->material : material; }
    Material& MaterialInstance();
    void SetMaterial(const Material& m);
    void SetSharedMaterial(const MaterialAsset* asset) { sharedMaterial = asset; }
    const MaterialAsset* SharedMaterial() const { return sharedMaterial; }

    bool Visible() const { return visible; }
    void SetVisible(bool v) { visible = v; }
    // Whether the renderer takes part in the next drawn frame.
    bool IsDrawn() const { return visible && IsActiveAndEnabled(); }

    static void Describe(TypeBuilder<Renderable>& t) {
        t.Field("material", &Renderable::material).Field("sharedMaterial", &Renderable::sharedMaterial);
        t.Field("visible", &Renderable::visible);
    }
};

}  // namespace Quillway::Platform
