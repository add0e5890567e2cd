#pragma once
#include "combat/i_weapon.h"
#include "platform/core/behaviour.h"

namespace Quillway::Character {

// The base of the guns: a behaviour on the weapon's own object that knows its damage.
class Weapon : public Platform::Behaviour, public virtual IWeapon {
public:
    Platform::SceneObject& WeaponObject() const override { return Object(); }
    int DamageAmount() const { return _damageAmount; }

protected:
    Weapon() = default;
    void Init(int damageAmount) { _damageAmount = damageAmount; }

    int _damageAmount = 0;
};

}  // namespace Quillway::Character
