#pragma once

namespace Quillway::Platform {
class MaterialAsset;
}

namespace Quillway::Component {

// An effect copy dressed by its spawner: one material for all its layers, and a size.
class IVFX {
public:
    virtual ~IVFX() = default;
    virtual void SetStackMaterial(const Platform::MaterialAsset* material) = 0;
    virtual void SetScaleMultiplier(float scaleMultiplier) = 0;
};

}  // namespace Quillway::Component
