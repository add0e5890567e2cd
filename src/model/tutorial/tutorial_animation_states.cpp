/*
 * Binds the three state names to content fields and registers the record, which lets
 * TutorialConfigData hold it as a nested field with defaults of its own.
 */
#include "model/tutorial/tutorial_animation_states.h"

namespace Quillway::Model::Tutorial {

void TutorialAnimationStates::Describe(Platform::TypeBuilder<TutorialAnimationStates>& t) {
    t.Field("idleName", &TutorialAnimationStates::idleName)
        .Field("drawName", &TutorialAnimationStates::drawName)
        .Field("disappearName", &TutorialAnimationStates::disappearName);
}

QW_REGISTER_RECORD(TutorialAnimationStates, "Quillway.Model.Tutorial.TutorialAnimationStates");

}  // namespace Quillway::Model::Tutorial
