#pragma once
#include <string>

#include "platform/content/reflect.h"

namespace Quillway::Model::Tutorial {

// The tutorial pencil's animation states; each name is also the bool parameter that selects it.
class TutorialAnimationStates {
public:
    std::string idleName = "Idle";
    std::string drawName = "Draw";
    std::string disappearName = "Disappear";

    static void Describe(Platform::TypeBuilder<TutorialAnimationStates>& t);
};

}  // namespace Quillway::Model::Tutorial
