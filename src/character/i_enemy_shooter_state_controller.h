/*
 * Lets other code drive the shooter's machine without knowing the concrete controller: Init hands
 * over what the getters later return, and pausing comes from the virtual base.
 */
#pragma once
#include "pluggable_ai/i_character_state_controller.h"

namespace Quillway::Platform {
class Transform;
}
namespace Quillway::Model::Character {
class ShooterConfigData;
}
namespace Quillway::Character {
class IShooterAnimationSystem;
class ShootingSystem;
}  // namespace Quillway::Character

namespace Quillway::Character::PluggableAI {

// What the shooter's presenter and the level see of its machine.
class IEnemyShooterStateController : public virtual ICharacterStateController {
public:
    virtual const Model::Character::ShooterConfigData* Data() const = 0;
    virtual Platform::Transform& Transform() const = 0;
    virtual IShooterAnimationSystem* AnimationSystem() const = 0;
    // Within this class the plain name ShootingSystem means this method, so the type must be
    // written with its namespace, here and in Init.
    virtual Character::ShootingSystem* ShootingSystem() const = 0;
    virtual void Init(const Model::Character::ShooterConfigData& data, IShooterAnimationSystem* animationSystem,
                      Platform::Transform* targetCar, Character::ShootingSystem* shootingSystem) = 0;
};

}  // namespace Quillway::Character::PluggableAI
