#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

// Two one-time hints. Each is shown at most once per installation (the store keeps "_tutor1" and
// "_tutor2" until it is wiped) and hidden again after five seconds of game time.
//
// Every ShowTutor starts its own five-second timer and none is stopped, so the timer of an earlier
// call can hide a hint shown by a later one early.
//
// Beside them, two hints that the level's feedback shows and hides at their moments, neither
// timed nor one-time: the hold hint (a pressing finger: the allies shoot only while a finger is
// down), whose "_tutorHold" flag remembers that the player has held to shoot, and the drag hint,
// with an arrow to the side the guns must turn to.
class Tutorial : public Quillway::Platform::Behaviour {
public:
    void Start() override;

    void ShowTutor(int x);
    void FalseTutor();

    static constexpr const char* kHoldLearnedKey = "_tutorHold";
    void ShowHoldHint(bool shown);
    bool HoldHintShown() const;
    bool HoldLearned() const;
    void SetHoldLearned();
    // side < 0: drag to the left, > 0: to the right, 0: hidden.
    void ShowDragHint(int side);
    int DragHintSide() const;

    static void Describe(Quillway::Platform::TypeBuilder<Tutorial>& t);

    Quillway::Platform::Ref<Quillway::Platform::SceneObject> _tutor1, _tutor2;
    Quillway::Platform::Ref<Quillway::Platform::SceneObject> _tutorHold;                         // may be absent
    Quillway::Platform::Ref<Quillway::Platform::SceneObject> _tutorDrag, _dragLeft, _dragRight;  // may be absent

private:
    Quillway::Platform::FrameTask Wait();
};
