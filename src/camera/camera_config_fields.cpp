// The camera configuration record is read here rather than beside its declaration in the model:
// its first state is a CameraState, a camera type the model below cannot see.
#include "camera/camera_state.h"
#include "model/camera/camera_config_data.h"

namespace Quillway::Model::Camera {

void CameraConfigData::Describe(Platform::TypeBuilder<CameraConfigData>& t) {
    t.Field("PathDrawingState", &CameraConfigData::PathDrawingState)
        .Field("FollowState", &CameraConfigData::FollowState)
        .Field("FinishState", &CameraConfigData::FinishState)
        .Field("LevelCompeleteState", &CameraConfigData::LevelCompeleteState)
        .Field("initState", &CameraConfigData::initState);
}

QW_REGISTER_RECORD(CameraConfigData, "Quillway.Model.Camera.CameraConfigData");

}  // namespace Quillway::Model::Camera
