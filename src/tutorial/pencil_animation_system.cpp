/*
 * Turns requests for a pencil state into parameter writes on an animator, and polls that
 * animator's first layer once a frame to report when the draw or the disappear state has ended.
 * Init has to come first: until it supplies the animator, the requests and the polling do nothing.
 */
#include "tutorial/pencil_animation_system.h"

#include "platform/animation/animator.h"

namespace Quillway::Tutorial {

QW_REGISTER_BEHAVIOUR(PencilAnimationSystem, "Quillway.Tutorial.PencilAnimationSystem");

void PencilAnimationSystem::Init(Platform::Animator* animator,
                                 const Model::Tutorial::TutorialAnimationStates& statesData) {
    _animator = animator;
    _statesData = statesData;
}

void PencilAnimationSystem::Stop() {
    if (Platform::Animator* animator = _animator.Get()) animator->SetEnabled(false);
}

void PencilAnimationSystem::SetBoolState(std::string_view state, bool value) {
    Platform::Animator* animator = _animator.Get();
    if (!animator) return;
    // After Idle and then Draw, for example, the idle parameter is false and the draw parameter
    // true, so an earlier request cannot linger beside the new one.
    animator->SetBool(_statesData.idleName, false);
    animator->SetBool(_statesData.drawName, false);
    animator->SetBool(_statesData.disappearName, false);
    animator->SetBool(state, value);
}

void PencilAnimationSystem::SetTriggerState(std::string_view state) {
    if (Platform::Animator* animator = _animator.Get()) animator->SetTrigger(state);
}

void PencilAnimationSystem::Update() {
    // Before Init there is no controller to watch.
    Platform::Animator* animator = _animator.Get();
    if (!animator) return;
    // A value of 0.5 is halfway through the first pass and returns here; from 1 on the state has
    // played through.
    if (animator->GetCurrentStateInfo(0).normalizedTime < 1) return;
    if (animator->GetCurrentStateInfo(0).IsName(_statesData.drawName)) _drawFinished.Raise();
    // Read again: a DrawFinished handler may have changed the controller.
    if (Platform::Animator* again = _animator.Get();
        again && again->GetCurrentStateInfo(0).IsName(_statesData.disappearName))
        _disappearFinished.Raise();
}

}  // namespace Quillway::Tutorial
