#pragma once
#include <memory>
#include <vector>

#include "combat/i_damager.h"
#include "platform/core/object.h"

namespace Quillway::Character {

// Remembers every target it has hurt or killed (one list for both) and never touches a
// remembered target again until ResetDamageables. Targets are remembered by identity; a target
// that has since been destroyed is forgotten, so a new object at its address is a new target.
class Damager : public IDamager {
public:
    explicit Damager(int damage);

    int DamageAmount() const override { return _damageAmount; }
    // No effect on an empty or remembered target.
    void Damage(IDamageable* damageable) override;
    void Kill(IDamageable* damageable) override;
    void ResetDamageables() override { damageables.clear(); }

    bool Remembers(const IDamageable* damageable) const;

private:
    struct Entry {
        IDamageable* target;
        std::shared_ptr<Platform::LifeFlag> life;  // empty for targets that are not scene objects
    };
    // Remembers the target before hurting it, so that a target whose reaction reaches this
    // damager again (barrels exploding in a chain) is not hurt twice.
    bool Remember(IDamageable* damageable);

    std::vector<Entry> damageables;
    int _damageAmount;
};

}  // namespace Quillway::Character
