#pragma once
#include "platform/core/event.h"

namespace Quillway::Character {

// A health count. `Died` is raised by every operation that leaves the count at or below 0, not
// once: owners that must react once unsubscribe in their reaction or leave the scene.
class IHealth {
public:
    virtual ~IHealth() = default;
    virtual int MaxHealth() const = 0;
    virtual int Health() const = 0;
    virtual bool Dead() const = 0;
    virtual Platform::Event<>& Died() = 0;
    virtual void SetHealth(int amount) = 0;
    virtual void ApplyChangeHealth(int amount) = 0;
};

}  // namespace Quillway::Character
