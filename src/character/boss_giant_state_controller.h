#pragma once
#include "character/character_state.h"
#include "character/i_boss_giant_state_controller.h"
#include "platform/content/reflect.h"
#include "pluggable_ai/character_state_controller.h"

namespace Quillway::Character::PluggableAI {

class BossGiantStateController;
using BossGiantState = CharacterState<BossGiantStateController>;

// The boss giant's machine (its states are BossGiantState assets). Its actions and decisions see
// the record, the animation and the boss's own transform, besides the authored Eyes and the
// TargetCar given by Init. Until Init its decisions answer false and its actions do nothing.
class BossGiantStateController : public CharacterStateController<BossGiantStateController>,
                                 public IBossGiantStateController {
public:
    const Model::Character::BossConfigData* Data() const override { return _data; }
    Platform::Transform& Transform() const override { return GetTransform(); }
    ICharacterAnimationSystem* AnimationSystem() const override { return _animationSystem; }
    // Offered to the boss's actions; none of them uses it.
    float PreviouseHorizontalRotationOffset() const override { return _previouseHorizontalRotationOffset; }
    void SetPreviouseHorizontalRotationOffset(float value) override { _previouseHorizontalRotationOffset = value; }
    // Stores TargetCar, Data, AnimationSystem, in this order.
    void Init(const Model::Character::BossConfigData& data, ICharacterAnimationSystem* animationSystem,
              Platform::Transform* targetCar) override;
    void Pause() override { CharacterStateController::Pause(); }
    void Unpause() override { CharacterStateController::Unpause(); }

    // The state being run (for tests and debug views).
    const ::Quillway::PluggableAI::State<BossGiantStateController>* CurrentState() const { return currentState; }

    static void Describe(Platform::TypeBuilder<BossGiantStateController>& t);

private:
    const Model::Character::BossConfigData* _data = nullptr;
    ICharacterAnimationSystem* _animationSystem = nullptr;  // owned by the presenter
    float _previouseHorizontalRotationOffset = 0;
};

}  // namespace Quillway::Character::PluggableAI
