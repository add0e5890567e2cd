#pragma once
#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

// Short praise pop-ups: at most one is on screen at a time, for `TimeWaitWow` seconds of game
// time. A new ShoveWow hides the current one at once and shows the newly chosen one.
class Wow : public Quillway::Platform::Behaviour {
public:
    template <class T>
    using Ref = Quillway::Platform::Ref<T>;
    using SceneObject = Quillway::Platform::SceneObject;

    Ref<SceneObject> CurWow;
    float TimeWaitWow = 1;
    std::vector<Ref<SceneObject>> ListSmallWow;
    std::vector<Ref<SceneObject>> ListBigWow;
    Ref<SceneObject> ObjWow;

    // "big" or "small": a random pop-up of that list; "obj": ObjWow; anything else shows the
    // current pop-up again for a fresh TimeWaitWow.
    void ShoveWow(const std::string& type);

    static void Describe(Quillway::Platform::TypeBuilder<Wow>& t);

private:
    Quillway::Platform::FrameTask Shove();
};
