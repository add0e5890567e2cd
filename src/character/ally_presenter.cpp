/*
 * Builds an ally's systems and passes the calls of the level and the trunk on to them. Awake finds
 * the components, Init builds the systems from the config record and leaves the ally disabled, and
 * UnpauseAI enables it. PickUp then switches it to riding: its position follows the seat, its hits
 * go out through the Damaged event and kills are ignored. Lose ends that state and lets it die.
 */
#include "character/ally_presenter.h"

#include "character/aiming_system.h"
#include "character/ally_state_controller.h"
#include "character/enemy_checker.h"
#include "character/shooter_animation_system.h"
#include "character/shooting_system.h"
#include "combat/gun.h"
#include "combat/health_system.h"
#include "model/character/ally_config_data.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/scene/camera.h"

namespace Quillway::Character {

using namespace Platform;

QW_REGISTER_BEHAVIOUR(AllyPresenter, "Quillway.Character.AllyPresenter");

void AllyPresenter::Describe(TypeBuilder<AllyPresenter>& t) {
    t.Field("gun", &AllyPresenter::gun).Field("spineBone", &AllyPresenter::spineBone);
}

AllyPresenter::AllyPresenter() = default;
AllyPresenter::~AllyPresenter() = default;

void AllyPresenter::Awake() {
    CharacterPresenter::Awake();
    _animator = GetComponent<Animator>();
    _stateControllerAlly = GetComponent<PluggableAI::IAllyStateController>();
    _enemyChecker = GetComponent<EnemyChecker>();
    // It casts nothing until the ally is seated.
    if (_enemyChecker) _enemyChecker->SetEnabled(false);
}

void AllyPresenter::Init(const Model::Character::AllyConfigData& data, Transform* carTarget,
                         Input::IImprovedTouchpad* touchpad, Transform* boss) {
    _healthSystem = std::make_unique<HealthSystem>(data.health);
    _targetCar = carTarget;
    // Built before the shooting system and the controller's Init, which both receive its raw
    // pointer.
    _shooterAnimationSystem = std::make_unique<ShooterAnimationSystem>(_animator.Get());
    // Drawn once per ally, so allies with the same record can fire at different rates.
    float fireRate = Random::Range(data.randomFireRate.x, data.randomFireRate.y);
    _shootingSystem = std::make_unique<ShootingSystem>(_shooterAnimationSystem.get(), gun.Get(), fireRate);
    _touchpad = touchpad;
    Camera* main = Camera::Main(GetScene());
    if (_stateControllerAlly)
        _stateControllerAlly->Init(data, _shooterAnimationSystem.get(), carTarget, touchpad, _shootingSystem.get(),
                                   main ? &main->GetTransform() : nullptr, boss);
    if (gun) gun->Init(data.damage, data.friendlyLayers, data.bulletSpeed);
    // It stores the rotations of gun and spine as the resting pose, so both must be in that pose
    // when Init runs.
    _aimingSystem =
        std::make_unique<AimingSystem>(_enemyChecker.Get(), gun ? &gun->GetTransform() : nullptr, spineBone.Get());
    // Run by hand now that the health system exists; the ally then stays disabled until UnpauseAI.
    OnEnable();
    SetEnabled(false);
}

void AllyPresenter::UnpauseAI() {
    CharacterPresenter::UnpauseAI();
    SetEnabled(true);
}

void AllyPresenter::OnCarPathCreated() {
    if (_stateControllerAlly) _stateControllerAlly->ActivateResponseToInput();
}

void AllyPresenter::OnCarEndPointReached() {
    if (_stateControllerAlly) _stateControllerAlly->SetBossAttack(true);
}

void AllyPresenter::OnBossDeath() {
    if (!_stateControllerAlly) return;
    _stateControllerAlly->SetBossAttack(true);
    // The boss attack flag alone would not stop the shots, so the gate is closed as well.
    _stateControllerAlly->StopShooting();
}

void AllyPresenter::Kill() {
    if (!_pickUpped) CharacterPresenter::Kill();
}

void AllyPresenter::TakeDamage(int damage) {
    // A seated ally loses no health here: a hit of 10 becomes an event carrying 10.
    if (!_pickUpped)
        CharacterPresenter::TakeDamage(damage);
    else
        _damaged.Raise(damage);
}

Quat AllyPresenter::Rotation() const { return GetTransform().Rotation(); }

// The method's name hides the type inside the class, so the template argument needs its namespace.
Collider* AllyPresenter::Collider() const { return GetComponent<Platform::Collider>(); }

void AllyPresenter::Lose() {
    // Cleared first, so the ally no longer counts as seated while OnDied and its listeners run.
    _pickUpped = false;
    OnDied();
}

void AllyPresenter::PickUp(Transform& point, Quat rotation) {
    if (gun) gun->Object().SetActive(true);
    _pickUpped = true;
    // The ally is not moved here; LateUpdate puts it on the point in each late step.
    _fixPoint = &point;
    GetTransform().SetRotation(rotation);
    if (_stateControllerAlly) _stateControllerAlly->OnPickUp();
    if (_enemyChecker) _enemyChecker->SetEnabled(true);
}

void AllyPresenter::Update() {
    if (_shootingSystem) _shootingSystem->UpdateLocal(Time::DeltaTime());
}

void AllyPresenter::LateUpdate() {
    // Position comes before aiming, because the aim is measured from the gun's world position.
    if (_pickUpped && _fixPoint) GetTransform().SetPosition(_fixPoint->Position());
    if (_aimingSystem) _aimingSystem->LocalLateUpdate(Time::DeltaTime());
}

void AllyPresenter::OnDied() {
    CharacterPresenter::OnDied();
    // Raised last, so listeners hear of the death after the base class has handled it.
    _destroyed.Raise(this);
}

}  // namespace Quillway::Character
