#pragma once
#include "model/config_data_so.h"
#include "model/path/path_config_data.h"

namespace Quillway::Model::Path {

// The path drawing's configuration asset (registered in model/config_asset_registry.cpp).
class PathConfigDataSO : public ConfigDataSO<PathConfigData> {
public:
    explicit PathConfigDataSO(PathConfigData data = {}) : ConfigDataSO<PathConfigData>(std::move(data)) {}
};

}  // namespace Quillway::Model::Path
