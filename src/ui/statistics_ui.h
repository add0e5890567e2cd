#pragma once
#include "platform/content/reflect.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Text;
}

// One row of the leaderboard frame: its zone and the texts for a name and a power.
struct StatisticsUi {
    Quillway::Platform::Ref<Quillway::Platform::SceneObject> Zone;
    Quillway::Platform::Ref<Quillway::Platform::Text> Name;
    Quillway::Platform::Ref<Quillway::Platform::Text> Power;

    static void Describe(Quillway::Platform::TypeBuilder<StatisticsUi>& t);
};
