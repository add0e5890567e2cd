#include "character/enemy_runner_presenter.h"

#include "character/character_animation_system.h"
#include "character/i_enemy_runner_state_controller.h"
#include "combat/contact_damage.h"
#include "combat/health_system.h"
#include "model/character/runner_config_data.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"

namespace Quillway::Character {

void EnemyRunnerPresenter::Awake() {
    CharacterPresenter::Awake();
    _animator = GetComponent<Platform::Animator>();
    _stateController = GetComponent<PluggableAI::IEnemyRunnerStateController>();
}

void EnemyRunnerPresenter::Init(const Model::Character::RunnerConfigData& data, Platform::Transform* carTarget) {
    _healthSystem = std::make_unique<HealthSystem>(data.health);
    _targetCar = carTarget;
    _animationSystem = std::make_unique<CharacterAnimationSystem>(_animator.Get());
    if (_stateController) _stateController->Init(data, _animationSystem.get(), _targetCar.Get());
    _damager = std::make_unique<Damager>(data.damage);
    SetupLayerMask(data.friendlyMask);
    OnEnable();
}

void EnemyRunnerPresenter::OnContactBegin(const Platform::Collision& collision) {
    DamageUnlessFriendly(_damager.get(), _friendlyMask, collision);
}

void EnemyRunnerPresenter::SetupLayerMask(std::span<const int> layers) {
    for (int n : layers) _friendlyMask.Set(n);
}

QW_REGISTER_BEHAVIOUR(EnemyRunnerPresenter, "Quillway.Character.EnemyRunnerPresenter");

}  // namespace Quillway::Character
