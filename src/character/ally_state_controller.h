#pragma once
#include "character/character_state.h"
#include "character/i_ally_state_controller.h"
#include "platform/content/reflect.h"
#include "pluggable_ai/character_state_controller.h"

namespace Quillway::Character::PluggableAI {

class AllyStateController;
using AllyState = CharacterState<AllyStateController>;

// The ally's state machine: its properties are everything the ally's actions and decisions see.
class AllyStateController : public CharacterStateController<AllyStateController>, public IAllyStateController {
public:
    // Needs Init first, as the pointer is null until then.
    const Model::Character::AllyConfigData& Data() const override { return *_data; }
    Platform::Transform& Transform() const override { return GetTransform(); }
    IShooterAnimationSystem* AnimationSystem() const override { return _animationSystem; }
    Input::IImprovedTouchpad* Touchpad() const override { return _touchpad; }
    ShootingSystem* GetShootingSystem() const override { return _shootingSystem; }
    float PreviouseDesiredHorizontalRotation() const override { return _previouseDesiredHorizontalRotation; }
    void SetPreviouseDesiredHorizontalRotation(float value) override { _previouseDesiredHorizontalRotation = value; }
    bool PickUpped() const override { return _pickUpped; }
    bool ResponseToInput() const override { return _responseToInput; }
    void SetResponseToInput(bool value) { _responseToInput = value; }
    Platform::Transform* Camera() const override { return _camera.Get(); }
    Platform::Transform* Boss() const override { return _boss.Get(); }
    bool BossAttack() const override { return _bossAttack; }
    void SetBossAttack(bool value) override { _bossAttack = value; }

    void Init(const Model::Character::AllyConfigData& data, IShooterAnimationSystem* animationSystem,
              Platform::Transform* targetCar, Input::IImprovedTouchpad* touchpad, ShootingSystem* shootingSystem,
              Platform::Transform* camera, Platform::Transform* boss) override;
    void OnPickUp() override { _pickUpped = true; }
    void ActivateResponseToInput() override { _responseToInput = true; }
    void StopShooting() override;

    // The machine waits for Init: its actions and decisions read the record.
    void Start() override {
        if (_data)
            CharacterStateController::Start();
        else
            _startPending = true;
    }
    void Update() override {
        // Without a record nothing runs, and a pending start stays pending.
        if (!_data) return;
        if (_startPending) {
            // Cleared before starting, so the put-off start happens once; the machine's first
            // Update follows in the same call.
            _startPending = false;
            CharacterStateController::Start();
        }
        CharacterStateController::Update();
    }

    static void Describe(Platform::TypeBuilder<AllyStateController>& t) { CharacterStateController::Describe(t); }

private:
    const Model::Character::AllyConfigData* _data = nullptr;
    bool _startPending = false;
    IShooterAnimationSystem* _animationSystem = nullptr;
    // Set by OnPickUp; nothing in this class clears it.
    bool _pickUpped = false;
    Input::IImprovedTouchpad* _touchpad = nullptr;
    ShootingSystem* _shootingSystem = nullptr;
    // Zero means that no drag heading is stored. Other values may run past 360, since drags add up
    // without wrapping.
    float _previouseDesiredHorizontalRotation = 0;
    // Off at first, so held input is ignored until the car's path has been created.
    bool _responseToInput = false;
    bool _bossAttack = false;
    // Camera and boss may be empty, so the actions test for null before using them.
    Platform::Ref<Platform::Transform> _camera;
    Platform::Ref<Platform::Transform> _boss;
};

}  // namespace Quillway::Character::PluggableAI
