#pragma once
#include "character/character_animation_system.h"
#include "character/i_shooter_animation_system.h"

namespace Quillway::Character {

// The animation of an ally or an enemy shooter: the character poses plus the bool "IdleAim"
// (exclusive with the others) and the trigger "Shoot" (which leaves the bools as they are).
class ShooterAnimationSystem : public CharacterAnimationSystem, public IShooterAnimationSystem {
public:
    explicit ShooterAnimationSystem(Platform::Animator* animator);

    void IdleAim() override { SetBoolState(_idleAimHash, true); }
    void Shoot() override { SetTriggerState(_shootHash); }

private:
    int _idleAimHash = 0;
    int _shootHash = 0;
};

}  // namespace Quillway::Character
