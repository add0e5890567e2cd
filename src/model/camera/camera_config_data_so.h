#pragma once
#include "model/camera/camera_config_data.h"
#include "model/config_data_so.h"

namespace Quillway::Model::Camera {

// The camera's configuration asset (creation entry "Config/CameraData", default name "CameraData").
class CameraConfigDataSO : public ConfigDataSO<CameraConfigData> {
public:
    explicit CameraConfigDataSO(CameraConfigData data = {}) : ConfigDataSO<CameraConfigData>(std::move(data)) {}

    static void Describe(Platform::TypeBuilder<CameraConfigDataSO>& t);
};

}  // namespace Quillway::Model::Camera
