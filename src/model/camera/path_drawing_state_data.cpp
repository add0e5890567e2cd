/*
 * Registers the path-drawing settings record, whose inline Describe lists no fields.
 */
#include "model/camera/path_drawing_state_data.h"

namespace Quillway::Model::Camera {

QW_REGISTER_RECORD(PathDrawingStateData, "Quillway.Model.Camera.PathDrawingStateData");

}  // namespace Quillway::Model::Camera
