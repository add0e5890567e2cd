/*
 * Only registers the state asset; its Begin is the inherited empty task.
 */
#include "camera/camera_path_drawing_state.h"

namespace Quillway::Camera {

QW_REGISTER_ASSET(CameraPathDrawingState, "Quillway.Camera.CameraPathDrawingState");

}  // namespace Quillway::Camera
