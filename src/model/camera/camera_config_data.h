#pragma once
#include "model/camera/finish_state_data.h"
#include "model/camera/follow_state_data.h"
#include "model/camera/level_compelete_state_data.h"
#include "model/camera/path_drawing_state_data.h"
#include "model/i_config_data.h"

namespace Quillway::Camera {
class CameraState;
}

namespace Quillway::Model::Camera {

// Tuning of the level camera: the settings of each camera state and the state it starts in.
class CameraConfigData : public IConfigData {
public:
    PathDrawingStateData PathDrawingState;
    FollowStateData FollowState;
    FinishStateData FinishState;
    LevelCompeleteStateData LevelCompeleteState;
    // A camera state asset ({"asset": "camera/PathDrawingState"}); not owned.
    ::Quillway::Camera::CameraState* initState = nullptr;

    static void Describe(Platform::TypeBuilder<CameraConfigData>& t);
};

}  // namespace Quillway::Model::Camera
