#pragma once
#include <memory>

#include "character/character_animation_system.h"
#include "character/character_presenter.h"
#include "combat/contact_damage.h"
#include "combat/damager.h"
#include "combat/health_system.h"
#include "platform/animation/animator.h"
#include "platform/core/ref.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Character {

// The steps the runner's and the boss's presenters share: both find their animator and their
// machine (`Controller`, the character's state controller) on wake, set up health, animation,
// machine, body damage and friendly layers from their record (`Data`) on Init, and hurt each
// unfriendly damageable they touch once in their life. A concrete Init calls InitShared, adds
// its own weapons and calls OnEnable last (see CharacterPresenter).
template <class Controller, class Data>
class ContactEnemyPresenter : public CharacterPresenter {
public:
    void OnContactBegin(const Platform::Collision& collision) override {
        DamageUnlessFriendly(_damager.get(), _friendlyMask, collision);
    }

    LayerBits FriendlyMask() const { return _friendlyMask; }

protected:
    void Awake() override {
        CharacterPresenter::Awake();
        _animator = GetComponent<Platform::Animator>();
        _stateController = GetComponent<Controller>();
    }

    // `carTarget` is the car's own transform.
    void InitShared(const Data& data, Platform::Transform* carTarget) {
        _healthSystem = std::make_unique<HealthSystem>(data.health);
        _targetCar = carTarget;
        _animationSystem = std::make_unique<CharacterAnimationSystem>(_animator.Get());
        if (_stateController) _stateController->Init(data, _animationSystem.get(), _targetCar.Get());
        _damager = std::make_unique<Damager>(data.damage);
        for (int n : data.friendlyMask) _friendlyMask.Set(n);
    }

    Platform::Ref<Controller> _stateController;
    std::unique_ptr<Damager> _damager;
    LayerBits _friendlyMask;
};

}  // namespace Quillway::Character
