/*
 * Publishes the follow camera's settings to the reflection layer by name and member pointer, then
 * registers the record under its dotted type name.
 */
#include "model/camera/follow_state_data.h"

namespace Quillway::Model::Camera {

void FollowStateData::Describe(Platform::TypeBuilder<FollowStateData>& t) {
    // The private note is listed right before targetRotationX, the angle it explains, matching the
    // declaration order in the class.
    t.Field("positionOffset", &FollowStateData::positionOffset)
        .Field("movementDamping", &FollowStateData::movementDamping)
        .Field("rotationDamping", &FollowStateData::rotationDamping)
        .Field("targetRotationXDescription", &FollowStateData::targetRotationXDescription)
        .Field("targetRotationX", &FollowStateData::targetRotationX)
        .Field("inputSensivity", &FollowStateData::inputSensivity);
}

QW_REGISTER_RECORD(FollowStateData, "Quillway.Model.Camera.FollowStateData");

}  // namespace Quillway::Model::Camera
