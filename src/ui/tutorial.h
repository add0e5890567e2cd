#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

// Two one-time hints. Each is shown at most once per installation (the store keeps "_tutor1" and
// "_tutor2" until it is wiped) and hidden again after five seconds of game time.
//
// Every ShowTutor starts its own five-second timer and none is stopped, so the timer of an earlier
// call can hide a hint shown by a later one early.
class Tutorial : public Quillway::Platform::Behaviour {
public:
    void Start() override;

    void ShowTutor(int x);
    void FalseTutor();

    static void Describe(Quillway::Platform::TypeBuilder<Tutorial>& t);

    Quillway::Platform::Ref<Quillway::Platform::SceneObject> _tutor1, _tutor2;

private:
    Quillway::Platform::FrameTask Wait();
};
