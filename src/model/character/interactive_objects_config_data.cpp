/*
 * Publishes the interactive objects' tuning, which so far nests a single record, the barrel's,
 * with its own fields and bounds.
 */
#include "model/character/interactive_objects_config_data.h"

namespace Quillway::Model::Character {

void InteractiveObjectsConfigData::Describe(Platform::TypeBuilder<InteractiveObjectsConfigData>& t) {
    t.Field("barrel", &InteractiveObjectsConfigData::barrel);
}

QW_REGISTER_RECORD(InteractiveObjectsConfigData, "Quillway.Model.Character.InteractiveObjectsConfigData");

}  // namespace Quillway::Model::Character
