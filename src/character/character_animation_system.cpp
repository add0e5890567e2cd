/*
 * Turns requests for a clip into animator parameters, looked up once by hash and switched so that
 * one state replaces another.
 */
#include "character/character_animation_system.h"

#include "platform/animation/animator.h"

namespace Quillway::Character {

CharacterAnimationSystem::CharacterAnimationSystem(Platform::Animator* animator) : _animator(animator) {
    _idleHash = Platform::Animator::StringToHash("Idle");
    _runHash = Platform::Animator::StringToHash("Run");
    _attackHash = Platform::Animator::StringToHash("Attack");
    // SetBoolState clears only the ids in this list; a subclass's further state bool must be added
    // too, or it stays on.
    _hash.push_back(_idleHash);
    _hash.push_back(_runHash);
    _hash.push_back(_attackHash);
}

void CharacterAnimationSystem::Stop() {
    if (_animator) _animator->SetEnabled(false);
}

void CharacterAnimationSystem::SetBoolState(int state, bool value) {
    if (!_animator) return;
    // From Run, Attack() clears "Idle" and "Run" here, then sets "Attack" below.
    for (int id : _hash)
        if (id != state) _animator->SetBool(id, false);
    _animator->SetBool(state, value);
}

void CharacterAnimationSystem::SetTriggerState(int state) {
    if (_animator) _animator->SetTrigger(state);
}

}  // namespace Quillway::Character
