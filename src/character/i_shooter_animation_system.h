#pragma once
#include "character/i_character_animation_system.h"

namespace Quillway::Character {

// The animation of a character with a gun: an aiming pose and a shot.
class IShooterAnimationSystem : public virtual ICharacterAnimationSystem {
public:
    virtual void IdleAim() = 0;
    virtual void Shoot() = 0;
};

}  // namespace Quillway::Character
