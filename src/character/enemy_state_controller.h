#pragma once
#include "character/character_state.h"
#include "platform/content/reflect.h"
#include "pluggable_ai/character_state_controller.h"

namespace Quillway::Platform {
class Transform;
}
namespace Quillway::Model::Character {
class BossConfigData;
class RunnerConfigData;
class ShooterConfigData;
}  // namespace Quillway::Model::Character
namespace Quillway::Character {
class ICharacterAnimationSystem;
class IShooterAnimationSystem;
class ShootingSystem;
}  // namespace Quillway::Character

namespace Quillway::Character::PluggableAI {

// What tells the enemies' machines apart, one row per character: the record its decisions read
// (Data()), the animation its actions drive, and the little that only one of them holds.
struct EnemyAI {
    static constexpr bool kShoots = false;               // Init also takes the shooting system
    static constexpr bool kKeepsRotationOffset = false;  // it carries a horizontal rotation offset
};
struct RunnerAI : EnemyAI {
    using Record = Model::Character::RunnerConfigData;
    using Animation = ICharacterAnimationSystem;
};
struct ShooterAI : EnemyAI {
    using Record = Model::Character::ShooterConfigData;
    using Animation = IShooterAnimationSystem;
    static constexpr bool kShoots = true;
};
struct BossGiantAI : EnemyAI {
    using Record = Model::Character::BossConfigData;
    using Animation = ICharacterAnimationSystem;
    static constexpr bool kKeepsRotationOffset = true;
};

// The machine of an enemy (the runner, the shooter, the boss giant; its states are
// CharacterState assets of the same controller). Its actions and decisions see the record, the
// animation and the character's own transform, besides the authored Eyes and the TargetCar
// given by Init; the shooter's also see its shooting system. Until Init its decisions answer
// false and its actions do nothing. Each character's controller is a name for one instance,
// registered in character_ai_registry.cpp; its presenter finds it on its object and calls Init.
template <class Row>
class EnemyStateController : public CharacterStateController<EnemyStateController<Row>> {
    using Base = CharacterStateController<EnemyStateController<Row>>;

public:
    using Record = typename Row::Record;
    using Animation = typename Row::Animation;

    const Record* Data() const { return _data; }
    Platform::Transform& Transform() const { return this->GetTransform(); }
    Animation* AnimationSystem() const { return _animationSystem; }
    Character::ShootingSystem* ShootingSystem() const requires Row::kShoots { return _shootingSystem; }
    // Offered to the boss's actions; none of them uses it.
    float PreviouseHorizontalRotationOffset() const requires Row::kKeepsRotationOffset {
        return _previouseHorizontalRotationOffset;
    }
    void SetPreviouseHorizontalRotationOffset(float value) requires Row::kKeepsRotationOffset {
        _previouseHorizontalRotationOffset = value;
    }

    // Stores TargetCar, Data, AnimationSystem, in this order.
    void Init(const Record& data, Animation* animationSystem, Platform::Transform* targetCar) requires(!Row::kShoots) {
        Base::Init(targetCar);
        _data = &data;
        _animationSystem = animationSystem;
    }
    // Stores TargetCar, Data, AnimationSystem, ShootingSystem, in this order.
    void Init(const Record& data, Animation* animationSystem, Platform::Transform* targetCar,
              Character::ShootingSystem* shootingSystem) requires Row::kShoots {
        Base::Init(targetCar);
        _data = &data;
        _animationSystem = animationSystem;
        _shootingSystem = shootingSystem;
    }

    // The state being run (for tests and debug views).
    const ::Quillway::PluggableAI::State<EnemyStateController>* CurrentState() const { return this->currentState; }

    static void Describe(Platform::TypeBuilder<EnemyStateController>& t) { Base::Describe(t); }

private:
    const Record* _data = nullptr;
    Animation* _animationSystem = nullptr;                 // owned by the presenter
    Character::ShootingSystem* _shootingSystem = nullptr;  // the shooter's; owned by its presenter
    float _previouseHorizontalRotationOffset = 0;          // the boss's
};

using EnemyRunnerStateController = EnemyStateController<RunnerAI>;
using EnemyShooterStateController = EnemyStateController<ShooterAI>;
using BossGiantStateController = EnemyStateController<BossGiantAI>;
using RunnerState = CharacterState<EnemyRunnerStateController>;
using ShooterState = CharacterState<EnemyShooterStateController>;
using BossGiantState = CharacterState<BossGiantStateController>;
// The presenters' names for their machine: with one implementation each, the interface is the
// controller itself.
using IEnemyRunnerStateController = EnemyRunnerStateController;
using IEnemyShooterStateController = EnemyShooterStateController;
using IBossGiantStateController = BossGiantStateController;

}  // namespace Quillway::Character::PluggableAI
