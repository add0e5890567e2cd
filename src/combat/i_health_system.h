#pragma once
#include "combat/i_health.h"

namespace Quillway::Character {

// A health count that damage dealers (through their target's IDamageable) hurt or kill.
class IHealthSystem : public IHealth {
public:
    virtual void TakeDamage(int amount) = 0;
    virtual void Kill() = 0;
};

}  // namespace Quillway::Character
