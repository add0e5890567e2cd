#include "character/boss_giant_presenter.h"

#include "character/character_animation_system.h"
#include "character/i_boss_giant_state_controller.h"
#include "combat/bat.h"
#include "combat/contact_damage.h"
#include "combat/health_system.h"
#include "model/character/boss_config_data.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"

namespace Quillway::Character {

void BossGiantPresenter::Awake() {
    CharacterPresenter::Awake();
    _animator = GetComponent<Platform::Animator>();
    _stateController = GetComponent<PluggableAI::IBossGiantStateController>();
}

void BossGiantPresenter::Init(const Model::Character::BossConfigData& data, Platform::Transform* carTarget) {
    _healthSystem = std::make_unique<HealthSystem>(data.health);
    _targetCar = carTarget;
    _animationSystem = std::make_unique<CharacterAnimationSystem>(_animator.Get());
    if (_stateController) _stateController->Init(data, _animationSystem.get(), _targetCar.Get());
    _damager = std::make_unique<Damager>(data.damage);
    SetupLayerMask(data.friendlyMask);
    if (bat) bat->Init(data.damage);
    OnEnable();
}

void BossGiantPresenter::OnContactBegin(const Platform::Collision& collision) {
    DamageUnlessFriendly(_damager.get(), _friendlyMask, collision);
}

void BossGiantPresenter::OnDied() {
    CharacterPresenter::OnDied();
    Died.Raise();
}

void BossGiantPresenter::SetupLayerMask(std::span<const int> layers) {
    for (int n : layers) _friendlyMask.Set(n);
}

void BossGiantPresenter::Describe(Platform::TypeBuilder<BossGiantPresenter>& t) {
    t.Field("bat", &BossGiantPresenter::bat);
}

QW_REGISTER_BEHAVIOUR(BossGiantPresenter, "Quillway.Character.BossGiantPresenter");

}  // namespace Quillway::Character
