/*
 * Registers the inline material record and the shared asset under their content names.
 */
#include "platform/render/material.h"

#include "platform/render/material_asset.h"

namespace Quillway::Platform {

QW_REGISTER_RECORD(Material, "Platform.Material");
QW_REGISTER_ASSET(MaterialAsset, "Platform.MaterialAsset");

}  // namespace Quillway::Platform
