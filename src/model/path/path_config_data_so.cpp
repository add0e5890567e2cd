/*
 * Describes the path asset through its ConfigDataSO base, which supplies the "_data" field, and
 * registers the concrete class.
 */
#include "model/path/path_config_data_so.h"

namespace Quillway::Model::Path {

void PathConfigDataSO::Describe(Platform::TypeBuilder<PathConfigDataSO>& t) {
    t.Base<ConfigDataSO<PathConfigData>>().Entry("Config/PathData", "PathData");
    NameConcreteClass<PathConfigDataSO>();
}

QW_REGISTER_ASSET(PathConfigDataSO, "Quillway.Model.Path.PathConfigDataSO");

}  // namespace Quillway::Model::Path
