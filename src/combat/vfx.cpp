/*
 * Applies a spawner's material and size to the layer renderers of an effect, skipping empty
 * entries.
 */
#include "combat/vfx.h"

namespace Quillway::Component {

void VFX::SetStackMaterial(const Platform::MaterialAsset* material) {
    if (!material) return;
    for (auto& r : stack)
        if (r) r->SetSharedMaterial(material);
}

void VFX::SetScaleMultiplier(float scaleMultiplier) {
    for (auto& r : stack) {
        if (!r) continue;
        Platform::Transform& t = r->GetTransform();
        // Multiplying keeps the layers' proportions: scales 1 and 2 with a multiplier of 1.5
        // become 1.5 and 3.
        t.SetLocalScale(t.LocalScale() * scaleMultiplier);
    }
}

void VFX::Describe(Platform::TypeBuilder<VFX>& t) { t.Field("stack", &VFX::stack); }

QW_REGISTER_BEHAVIOUR(VFX, "Quillway.Component.VFX");

}  // namespace Quillway::Component
