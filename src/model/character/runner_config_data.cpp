/*
 * Binds the runner record's fields to the names used in content, on top of what CharacterData
 * describes, and registers the record type.
 */
#include "model/character/runner_config_data.h"

namespace Quillway::Model::Character {

void RunnerConfigData::Describe(Platform::TypeBuilder<RunnerConfigData>& t) {
    // Each Range bounds the Field named just before it.
    t.Base<CharacterData>()
        .Field("moveTowardsRadiusDescription", &RunnerConfigData::moveTowardsRadiusDescription)
        .Field("moveTowardsRadius", &RunnerConfigData::moveTowardsRadius)
        .Range(0, 1000)
        .Field("friendlyMask", &RunnerConfigData::friendlyMask)
        .Range(0, 31);
}

QW_REGISTER_RECORD(RunnerConfigData, "Quillway.Model.Character.RunnerConfigData");

}  // namespace Quillway::Model::Character
