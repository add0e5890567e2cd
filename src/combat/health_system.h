#pragma once
#include "combat/i_health_system.h"

namespace Quillway::Character {

// The health counter owned by the car and by every character presenter. Health is unbounded:
// it may drop below 0 and, through SetHealth or ApplyChangeHealth, rise above MaxHealth. Sums
// saturate at the limits of int instead of wrapping around.
class HealthSystem : public IHealthSystem {
public:
    // Nothing is raised here, even for a maximum of 0 or less.
    explicit HealthSystem(int maxHealth);

    int MaxHealth() const override { return _maxHealth; }
    int Health() const override { return _health; }
    bool Dead() const override { return _health <= 0; }
    Platform::Event<>& Died() override { return _died; }

    // Subtracts the magnitude of `amount`: the sign is ignored.
    void TakeDamage(int amount) override;
    void Kill() override;
    void SetHealth(int amount) override;
    // Signed: a negative amount hurts, a positive one heals.
    void ApplyChangeHealth(int amount) override;

private:
    void RaiseIfDead();

    int _maxHealth;
    int _health;
    Platform::Event<> _died;
};

}  // namespace Quillway::Character
