#pragma once
#include "character/align_family.h"
#include "character/enemy_state_controller.h"
#include "character/i_shooter_animation_system.h"
#include "character/shooting_system.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "pluggable_ai/action.h"

// The actions of the runner, the shooter and the boss. They differ only in the controller they
// act on (`C`, whose Data() is its character's record) and the animation they start, so each idea
// is written once as a template and each character's action is a name for one instance; those
// names are the types content refers to (registered in character_ai_registry.cpp). Until the
// controller's Init (no record, no car) they do nothing.
namespace Quillway::Character::PluggableAI {

template <class C>
using EnemyAction = ::Quillway::PluggableAI::Action<C>;

// On entry the character's animation goes to one clip.
template <class C, auto Clip>
class AnimateOnEntry : public EnemyAction<C> {
public:
    void OnBegin(C& c) override {
        if (auto* animation = c.AnimationSystem()) (animation->*Clip)();
    }
};

// Each frame the character turns about the vertical axis toward its TargetCar (rotationSmooth).
template <class C>
class AlignToCar : public EnemyAction<C> {
public:
    void Act(C& c) override {
        if (c.TargetCar && c.Data())
            AlignFamily::TurnToward(c.Transform(), c.TargetCar->Position(), c.Data()->rotationSmooth);
    }
};

// On entry the animation goes to "Run"; each frame a straight 3D step (height included) of at
// most movementSpeedMax x frame time at the TargetCar.
template <class C>
class MoveToCar : public AnimateOnEntry<C, &ICharacterAnimationSystem::Run> {
public:
    void Act(C& c) override {
        if (!c.TargetCar || !c.Data()) return;
        Platform::Transform& self = c.Transform();
        float step = c.Data()->movementSpeedMax * Platform::Time::DeltaTime();
        self.SetPosition(Mathf::MoveTowards(self.Position(), c.TargetCar->Position(), step));
    }
};

// The shooter's gun may fire while the state lasts: allowed on entry, stopped on exit.
class ShooterShootAction : public EnemyAction<EnemyShooterStateController> {
public:
    void OnBegin(EnemyShooterStateController& c) override {
        if (auto* shooting = c.ShootingSystem()) shooting->CanShoot(true);
    }
    void OnExit(EnemyShooterStateController& c) override {
        if (auto* shooting = c.ShootingSystem()) shooting->CanShoot(false);
    }
};

using RunnerIdleAction = AnimateOnEntry<EnemyRunnerStateController, &ICharacterAnimationSystem::Idle>;
using RunnerAlignToCarAction = AlignToCar<EnemyRunnerStateController>;
using RunnerMoveToCarAction = MoveToCar<EnemyRunnerStateController>;

using ShooterIdleAction = AnimateOnEntry<EnemyShooterStateController, &IShooterAnimationSystem::IdleAim>;
using ShooterAlignToCarAction = AlignToCar<EnemyShooterStateController>;

using BossGiantIdleAction = AnimateOnEntry<BossGiantStateController, &ICharacterAnimationSystem::Idle>;
// The blow itself is the club's contact, which the attack animation brings about.
using BossGiantAttackAction = AnimateOnEntry<BossGiantStateController, &ICharacterAnimationSystem::Attack>;
using BossGiantAlignToCarAction = AlignToCar<BossGiantStateController>;
using BossGiantMoveToCarAction = MoveToCar<BossGiantStateController>;

}  // namespace Quillway::Character::PluggableAI
