#include "character/enemy_shooter_presenter.h"

#include "character/shooter_animation_system.h"
#include "character/shooting_system.h"
#include "combat/gun.h"
#include "combat/health_system.h"
#include "model/character/shooter_config_data.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace Quillway::Character {

EnemyShooterPresenter::EnemyShooterPresenter() = default;
// Defined here, where ShootingSystem and ShooterAnimationSystem are complete types, because the
// unique_ptr members need that to delete them.
EnemyShooterPresenter::~EnemyShooterPresenter() = default;

void EnemyShooterPresenter::Awake() {
    CharacterPresenter::Awake();
    _animator = GetComponent<Platform::Animator>();
    _stateController = GetComponent<PluggableAI::EnemyShooterStateController>();
}

void EnemyShooterPresenter::Init(const Model::Character::ShooterConfigData& data, Platform::Transform* carTarget) {
    _healthSystem = std::make_unique<HealthSystem>(data.health);
    _targetCar = carTarget;
    // Comes before the shooting system and the controller's Init, since both receive this object
    // as a raw pointer.
    _animationSystem = std::make_unique<ShooterAnimationSystem>(_animator.Get());
    // Drawn once per Init and then kept: a range of (1, 2) may give one shooter 1.3 and another
    // 1.8.
    float fireRate = Platform::Random::Range(data.randomFireRate.x, data.randomFireRate.y);
    _shootingSystem = std::make_unique<ShootingSystem>(_animationSystem.get(), gun.Get(), fireRate);
    if (_stateController) _stateController->Init(data, _animationSystem.get(), _targetCar.Get(), _shootingSystem.get());
    if (gun) gun->Init(data.damage, data.friendlyMask, data.bulletSpeed);
    OnEnable();
}

void EnemyShooterPresenter::Update() {
    // Null until Init, so frames before it do nothing.
    if (_shootingSystem) _shootingSystem->UpdateLocal(Platform::Time::DeltaTime());
}

void EnemyShooterPresenter::Describe(Platform::TypeBuilder<EnemyShooterPresenter>& t) {
    t.Field("gun", &EnemyShooterPresenter::gun);
}

QW_REGISTER_BEHAVIOUR(EnemyShooterPresenter, "Quillway.Character.EnemyShooterPresenter");

}  // namespace Quillway::Character
