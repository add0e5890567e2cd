#include "model/character/runner_config_data.h"

namespace Quillway::Model::Character {

void RunnerConfigData::Describe(Platform::TypeBuilder<RunnerConfigData>& t) {
    t.Base<CharacterData>()
        .Field("moveTowardsRadiusDescription", &RunnerConfigData::moveTowardsRadiusDescription)
        .Field("moveTowardsRadius", &RunnerConfigData::moveTowardsRadius)
        .Field("friendlyMask", &RunnerConfigData::friendlyMask);
}

QW_REGISTER_RECORD(RunnerConfigData, "Quillway.Model.Character.RunnerConfigData");

}  // namespace Quillway::Model::Character
