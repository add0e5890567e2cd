#pragma once
#include "model/i_config_data.h"
#include "model/tutorial/tutorial_animation_states.h"
#include "platform/core/template.h"

namespace Quillway::Model::Tutorial {

// Tuning of the tutorial pencil that demonstrates drawing, handed whole to the pencil.
class TutorialConfigData : public IConfigData {
public:
    float pointMinDistance = 0.5f;
    // The object copied to draw the demonstration line ({"template": "templates/path/pencil_line"}); not owned.
    const Platform::Template* lineSample = nullptr;
    float appearanceTimer = 0;  // seconds
    // Held by value: a record in code starts with the default state names, and an asset that
    // is silent about them gets the same.
    TutorialAnimationStates animationStates;

    static void Describe(Platform::TypeBuilder<TutorialConfigData>& t);
};

}  // namespace Quillway::Model::Tutorial
