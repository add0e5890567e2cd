/*
 * Lets other code drive the runner's machine without knowing the concrete controller: Init hands
 * over what the getters later return. The common controller interface is a virtual base, so a
 * class reaching it along several virtual paths holds it once.
 */
#pragma once
#include "pluggable_ai/i_character_state_controller.h"

namespace Quillway::Platform {
class Transform;
}
namespace Quillway::Model::Character {
class RunnerConfigData;
}
namespace Quillway::Character {
class ICharacterAnimationSystem;
}

namespace Quillway::Character::PluggableAI {

// What the runner's presenter and the level see of its machine.
class IEnemyRunnerStateController : public virtual ICharacterStateController {
public:
    // Null before Init, so test it before use.
    virtual const Model::Character::RunnerConfigData* Data() const = 0;
    virtual Platform::Transform& Transform() const = 0;
    virtual ICharacterAnimationSystem* AnimationSystem() const = 0;
    virtual void Init(const Model::Character::RunnerConfigData& data, ICharacterAnimationSystem* animationSystem,
                      Platform::Transform* targetCar) = 0;
};

}  // namespace Quillway::Character::PluggableAI
