#pragma once

namespace Quillway::Character {

// What the AI actions ask of a character's animation: one exclusive pose at a time, or a
// frozen pose.
class ICharacterAnimationSystem {
public:
    virtual ~ICharacterAnimationSystem() = default;
    virtual void Idle() = 0;
    virtual void Run() = 0;
    virtual void Attack() = 0;
    virtual void Stop() = 0;
};

}  // namespace Quillway::Character
