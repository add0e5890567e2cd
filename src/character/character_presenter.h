#pragma once
#include <memory>

#include "character/i_character_animation_system.h"
#include "combat/i_damageable.h"
#include "combat/i_decal_placer.h"
#include "combat/i_health_system.h"
#include "combat/i_vfx_spawner.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/state_hash.h"
#include "pluggable_ai/i_character_state_controller.h"

namespace Quillway::Platform {
class Animator;
class Transform;
}  // namespace Quillway::Platform

namespace Quillway::Character {

// The shared base of the character presenters, the behaviour the rest of the game talks to:
// damage dealers hurt or kill it through IDamageable, and the death of its health counter
// becomes a decal, a death effect and the removal of the character.
//
// A concrete presenter's Awake calls this Awake first, then stores its animation controller in
// `_animator`. Its Init (called by the level root after every creation step) creates the health
// counter and the animation system, sets up the controller and weapons, and last calls
// OnEnable explicitly: at scene load no counter existed to subscribe to. OnDied is subscribed
// while the presenter is enabled, at most once at a time, and runs at most once per character;
// Died follows it, once: what counts kills listens here, never to the counter, which raises its
// own event again at every further blow.
class CharacterPresenter : public Platform::Behaviour, public IDamageable, public Platform::IHashedState {
public:
    ~CharacterPresenter() override;

    // Health, for the state hash and the inspector.
    void HashState(Platform::StateHasher& hasher) const override;
    std::string StateSummary() const override;

    void Kill() override;
    void TakeDamage(int damage) override;

    IHealthSystem* GetHealthSystem() const { return _healthSystem.get(); }

    Platform::Event<> Died;  // once per character, after its death handling

    // The character's AI stops and resumes; nothing else of the character changes.
    void PauseAI();
    virtual void UnpauseAI();
    // Removes the character at the end of the frame with no decal, effect or death report: the
    // presenter is disabled at once, so a later blow in the same frame finds no death handling.
    virtual void Utilize();

protected:
    CharacterPresenter() = default;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Death handling: decal, death effect, then the character's object is destroyed at the end
    // of the frame. Overrides call it first.
    virtual void OnDied();

    std::unique_ptr<IHealthSystem> _healthSystem;
    std::unique_ptr<ICharacterAnimationSystem> _animationSystem;  // runner and boss; shooters keep their own
    Platform::Ref<Platform::Animator> _animator;
    Platform::Ref<PluggableAI::ICharacterStateController> _stateController;
    Platform::Ref<Platform::Transform> _targetCar;

private:
    void HandleDied();
    void Unsubscribe();

    Platform::Ref<Component::IDecalPlacer> _decalPlacer;
    Platform::Ref<Component::IVFXSpawner> _vfxSpawner;
    IHealthSystem* _subscribedTo = nullptr;
    bool _deathHandled = false;
};

}  // namespace Quillway::Character
