#pragma once
#include "model/camera/camera_config_data.h"
#include "model/config_data_so.h"

namespace Quillway::Model::Camera {

// The camera's configuration asset (registered in model/config_asset_registry.cpp).
class CameraConfigDataSO : public ConfigDataSO<CameraConfigData> {
public:
    explicit CameraConfigDataSO(CameraConfigData data = {}) : ConfigDataSO<CameraConfigData>(std::move(data)) {}
};

}  // namespace Quillway::Model::Camera
