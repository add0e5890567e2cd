#pragma once
#include "combat/i_weapon.h"

namespace Quillway::Character {

// A weapon that fires one projectile per call.
class IShootable : public virtual IWeapon {
public:
    virtual void Shoot() = 0;
};

}  // namespace Quillway::Character
