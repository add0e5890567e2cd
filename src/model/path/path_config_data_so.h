#pragma once
#include "model/config_data_so.h"
#include "model/path/path_config_data.h"

namespace Quillway::Model::Path {

// The path drawing's configuration asset (creation entry "Config/PathData", default name "PathData").
class PathConfigDataSO : public ConfigDataSO<PathConfigData> {
public:
    explicit PathConfigDataSO(PathConfigData data = {}) : ConfigDataSO<PathConfigData>(std::move(data)) {}

    static void Describe(Platform::TypeBuilder<PathConfigDataSO>& t);
};

}  // namespace Quillway::Model::Path
