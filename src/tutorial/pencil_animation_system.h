#pragma once
#include <string_view>

#include "model/tutorial/tutorial_animation_states.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "tutorial/i_pencil_animation_system.h"

namespace Quillway::Tutorial {

// Drives the pencil's animation controller through three bool parameters (each also the name
// of a state on the controller's first layer) and watches that layer: in every frame in which
// the draw or the disappear state has played once to its end it raises DrawFinished or
// DisappearFinished, until the controller has moved on to another state.
class PencilAnimationSystem : public Platform::Behaviour, public IPencilAnimationSystem {
public:
    Platform::Event<>& DrawFinished() override { return _drawFinished; }
    Platform::Event<>& DisappearFinished() override { return _disappearFinished; }

    void Init(Platform::Animator* animator, const Model::Tutorial::TutorialAnimationStates& statesData) override;
    void Idle() override { SetBoolState(_statesData.idleName, true); }
    void Draw() override { SetBoolState(_statesData.drawName, true); }
    void Disappear() override { SetBoolState(_statesData.disappearName, true); }
    // Switches the animation controller off.
    void Stop() override;

    void Update() override;

    static void Describe(Platform::TypeBuilder<PencilAnimationSystem>&) {}

protected:
    // Clears the three state parameters, then sets `state` to `value`.
    void SetBoolState(std::string_view state, bool value);
    void SetTriggerState(std::string_view state);

private:
    Platform::Ref<Platform::Animator> _animator;
    Platform::Event<> _drawFinished;
    Platform::Event<> _disappearFinished;
    Model::Tutorial::TutorialAnimationStates _statesData;
};

}  // namespace Quillway::Tutorial
