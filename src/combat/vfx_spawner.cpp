/*
 * Instantiates the effect template at the spawn point, then passes material and scale to the copy
 * through its IVFX component.
 */
#include "combat/vfx_spawner.h"

#include "combat/i_vfx.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/render/material_asset.h"

namespace Quillway::Component {

void VFXSpawner::SpawnVFX() {
    if (!vfxTemplate || !spawnPoint) return;
    Platform::SceneObject* copy =
        GetScene().Instantiate(*vfxTemplate, spawnPoint->Position(), vfxTemplate->RootRotation());
    if (!copy) return;
    // A copy without an IVFX still stays in the scene, with its authored look and size.
    if (auto* vfx = copy->GetComponent<IVFX>()) {
        // May be null: VFX then keeps the authored materials, and the scale below still applies.
        vfx->SetStackMaterial(material);
        vfx->SetScaleMultiplier(scaleMultiplier);
    }
}

void VFXSpawner::Describe(Platform::TypeBuilder<VFXSpawner>& t) {
    t.Field("vfxTemplate", &VFXSpawner::vfxTemplate)
        .Field("spawnPoint", &VFXSpawner::spawnPoint)
        .Field("material", &VFXSpawner::material)
        .Field("scaleMultiplier", &VFXSpawner::scaleMultiplier);
}

QW_REGISTER_BEHAVIOUR(VFXSpawner, "Quillway.Component.VFXSpawner");

}  // namespace Quillway::Component
