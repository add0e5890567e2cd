#pragma once

namespace Quillway::Character {

// Anything in a level that can be hurt: the car, every character, the explosive barrels.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(int damage) = 0;
    virtual void Kill() = 0;
};

}  // namespace Quillway::Character
