/*
 * Registers the level-complete settings record, whose inline Describe lists no fields.
 */
#include "model/camera/level_compelete_state_data.h"

namespace Quillway::Model::Camera {

QW_REGISTER_RECORD(LevelCompeleteStateData, "Quillway.Model.Camera.LevelCompeleteStateData");

}  // namespace Quillway::Model::Camera
