#pragma once

namespace Quillway::Character {

class IDamageable;

// A dealer of contact and splash damage that hurts or kills each target at most once.
class IDamager {
public:
    virtual ~IDamager() = default;
    virtual int DamageAmount() const = 0;
    virtual void Damage(IDamageable* damageable) = 0;
    virtual void Kill(IDamageable* damageable) = 0;
    virtual void ResetDamageables() = 0;
};

}  // namespace Quillway::Character
