/*
 * Applies each change to one counter and raises Died whenever the result is 0 or less, so
 * subscribers can hear it again on further changes while health stays there.
 */
#include "combat/health_system.h"

#include <algorithm>
#include <limits>

namespace Quillway::Character {

namespace {

int Saturate(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

HealthSystem::HealthSystem(int maxHealth) : _maxHealth(maxHealth), _health(maxHealth) {}

void HealthSystem::TakeDamage(int amount) {
    // Widened before negating, because the magnitude of the lowest int does not fit an int. From
    // 20 health, both 5 and -5 leave 15.
    long long magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
    _health = Saturate(static_cast<long long>(_health) - magnitude);
    RaiseIfDead();
}

void HealthSystem::Kill() {
    _health = 0;
    _died.Raise();
}

void HealthSystem::SetHealth(int amount) {
    _health = amount;
    RaiseIfDead();
}

void HealthSystem::ApplyChangeHealth(int amount) {
    _health = Saturate(static_cast<long long>(_health) + amount);
    RaiseIfDead();
}

void HealthSystem::RaiseIfDead() {
    if (_health <= 0) _died.Raise();
}

}  // namespace Quillway::Character
