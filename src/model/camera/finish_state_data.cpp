/*
 * Publishes the finish view's settings to the reflection layer, pairing a text name with a member
 * pointer for each field.
 */
#include "model/camera/finish_state_data.h"

namespace Quillway::Model::Camera {

// Being a static member, this can take the address of the private Info, which a free function
// could not.
void FinishStateData::Describe(Platform::TypeBuilder<FinishStateData>& t) {
    t.Field("Info", &FinishStateData::Info)
        .Field("rotationOffset", &FinishStateData::rotationOffset)
        .Field("movementDamping", &FinishStateData::movementDamping)
        .Field("rotationDamping", &FinishStateData::rotationDamping);
}

QW_REGISTER_RECORD(FinishStateData, "Quillway.Model.Camera.FinishStateData");

}  // namespace Quillway::Model::Camera
