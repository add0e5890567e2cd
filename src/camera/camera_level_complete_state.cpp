#include "camera/camera_level_complete_state.h"

namespace Quillway::Camera {

// No creation entry: the level-complete state is not offered to authors.
QW_REGISTER_ASSET(CameraLevelCompleteState, "Quillway.Camera.CameraLevelCompleteState");

}  // namespace Quillway::Camera
