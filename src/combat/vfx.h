#pragma once
#include <vector>

#include "combat/i_vfx.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/render/renderable.h"

namespace Quillway::Component {

// The root of an effect: the renderers of its layers (`stack`), which the spawner gives one
// material and scales.
class VFX : public Platform::Behaviour, public IVFX {
public:
    // Without a material the layers keep their authored look.
    void SetStackMaterial(const Platform::MaterialAsset* material) override;
    // Multiplies the local scale of each layer's object; calls compound.
    void SetScaleMultiplier(float scaleMultiplier) override;

    static void Describe(Platform::TypeBuilder<VFX>& t);

    std::vector<Platform::Ref<Platform::Renderable>> stack;  // authored
};

}  // namespace Quillway::Component
