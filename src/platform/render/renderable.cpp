/*
 * Moves a renderer onto its own material: copied first, then sharedMaterial is cleared, because
 * GetMaterial prefers it.
 */
#include "platform/render/renderable.h"

namespace Quillway::Platform {

Material& Renderable::MaterialInstance() {
    if (sharedMaterial) {
        material = sharedMaterial->material;
        sharedMaterial = nullptr;
    }
    return material;
}

void Renderable::SetMaterial(const Material& m) {
    material = m;
    sharedMaterial = nullptr;
}

}  // namespace Quillway::Platform
