#pragma once
#include <vector>

#include "character/i_character_animation_system.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Animator;
}

namespace Quillway::Character {

// Drives a character's animation controller through its bool parameters "Idle", "Run" and
// "Attack". The state bools are exclusive: turning one on turns every other known bool off.
class CharacterAnimationSystem : public virtual ICharacterAnimationSystem {
public:
    explicit CharacterAnimationSystem(Platform::Animator* animator);

    void Idle() override { SetBoolState(_idleHash, true); }
    void Run() override { SetBoolState(_runHash, true); }
    void Attack() override { SetBoolState(_attackHash, true); }
    // Disables the controller, freezing the pose.
    void Stop() override;

protected:
    void SetBoolState(int state, bool value);
    void SetTriggerState(int state);

    std::vector<int> _hash;  // every known parameter, in registration order

private:
    Platform::Ref<Platform::Animator> _animator;
    int _idleHash = 0;
    int _runHash = 0;
    int _attackHash = 0;
};

}  // namespace Quillway::Character
