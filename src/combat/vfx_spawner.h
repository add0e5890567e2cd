#pragma once
#include "combat/i_vfx_spawner.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class MaterialAsset;
class Template;
class Transform;
}  // namespace Quillway::Platform

namespace Quillway::Component {

// Creates a copy of an effect template at its spawn point (turned as the template's root is)
// and dresses it through the copy's VFX. Nothing keeps the copy; an effect template that must
// go away carries an EffectLifetime.
class VFXSpawner : public Platform::Behaviour, public IVFXSpawner {
public:
    // Nothing without an authored template and spawn point.
    void SpawnVFX() override;

    static void Describe(Platform::TypeBuilder<VFXSpawner>& t);

    const Platform::Template* vfxTemplate = nullptr;    // authored; its root carries a VFX
    Platform::Ref<Platform::Transform> spawnPoint;      // authored
    const Platform::MaterialAsset* material = nullptr;  // authored
    float scaleMultiplier = 1.0f;
};

}  // namespace Quillway::Component
