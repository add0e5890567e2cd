#include "model/path/path_config_data.h"

namespace Quillway::Model::Path {

void PathConfigData::Describe(Platform::TypeBuilder<PathConfigData>& t) {
    t.Field("pointMinDistance", &PathConfigData::pointMinDistance)
        .Field("lineSample", &PathConfigData::lineSample)
        .Field("raycastMaskLayers", &PathConfigData::raycastMaskLayers);
}

QW_REGISTER_RECORD(PathConfigData, "Quillway.Model.Path.PathConfigData");

}  // namespace Quillway::Model::Path
