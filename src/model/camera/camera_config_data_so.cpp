/*
 * Binds the camera's settings record to a creatable asset: the base carries the data, while this
 * type supplies its creation entry and registered name.
 */
#include "model/camera/camera_config_data_so.h"

namespace Quillway::Model::Camera {

void CameraConfigDataSO::Describe(Platform::TypeBuilder<CameraConfigDataSO>& t) {
    t.Base<ConfigDataSO<CameraConfigData>>().Entry("Config/CameraData", "CameraData");
    NameConcreteClass<CameraConfigDataSO>();
}

QW_REGISTER_ASSET(CameraConfigDataSO, "Quillway.Model.Camera.CameraConfigDataSO");

}  // namespace Quillway::Model::Camera
