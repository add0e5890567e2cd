/*
 * Binds the tutorial record's fields to content names and registers it.
 */
#include "model/tutorial/tutorial_config_data.h"

namespace Quillway::Model::Tutorial {

void TutorialConfigData::Describe(Platform::TypeBuilder<TutorialConfigData>& t) {
    // The last field is itself a record, whose inner names come from
    // TutorialAnimationStates::Describe.
    t.Field("pointMinDistance", &TutorialConfigData::pointMinDistance)
        .Range(0, 1000)
        .Field("lineSample", &TutorialConfigData::lineSample)
        .Field("appearanceTimer", &TutorialConfigData::appearanceTimer)
        .AtLeast(0)
        .Field("animationStates", &TutorialConfigData::animationStates);
}

QW_REGISTER_RECORD(TutorialConfigData, "Quillway.Model.Tutorial.TutorialConfigData");

}  // namespace Quillway::Model::Tutorial
