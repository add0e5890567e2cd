/*
 * Binds the path drawing record's fields to content names and registers it; the 0 to 31 range
 * matches the bit numbers of a layer mask.
 */
#include "model/path/path_config_data.h"

namespace Quillway::Model::Path {

void PathConfigData::Describe(Platform::TypeBuilder<PathConfigData>& t) {
    t.Field("pointMinDistance", &PathConfigData::pointMinDistance)
        .Range(0, 1000)
        .Field("lineSample", &PathConfigData::lineSample)
        .Field("raycastMaskLayers", &PathConfigData::raycastMaskLayers)
        .Range(0, 31);
}

QW_REGISTER_RECORD(PathConfigData, "Quillway.Model.Path.PathConfigData");

}  // namespace Quillway::Model::Path
