#pragma once

namespace Quillway::Character::PluggableAI {

// What a character presenter needs of its AI: stop it and resume it. Neither leaves nor enters
// a state.
class ICharacterStateController {
public:
    virtual ~ICharacterStateController() = default;
    virtual void Pause() = 0;
    virtual void Unpause() = 0;
};

}  // namespace Quillway::Character::PluggableAI
