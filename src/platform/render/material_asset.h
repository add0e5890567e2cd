#pragma once
#include "platform/content/asset.h"
#include "platform/content/reflect.h"
#include "platform/render/material.h"

namespace Quillway::Platform {

// A material authored once as a content file and shared by every renderer that names it
// ({"class": "Platform.MaterialAsset", "fields": {"material": {"color": [1, 0, 0]}}}).
class MaterialAsset : public Asset {
public:
    Material material;

    static void Describe(TypeBuilder<MaterialAsset>& t) {
        t.Field("material", &MaterialAsset::material).Entry("Rendering/Material", "Material");
    }
};

}  // namespace Quillway::Platform
