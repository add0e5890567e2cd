/*
 * Hands the boss's AI what Init receives: the car goes to the base machine, the record and
 * animation are kept here for actions and decisions to read.
 */
#include "character/boss_giant_state_controller.h"

#include "model/character/boss_config_data.h"

namespace Quillway::Character::PluggableAI {

void BossGiantStateController::Init(const Model::Character::BossConfigData& data,
                                    ICharacterAnimationSystem* animationSystem, Platform::Transform* targetCar) {
    CharacterStateController::Init(targetCar);
    // Only the address is kept, so the record must outlive its use by this controller.
    _data = &data;
    _animationSystem = animationSystem;
}

void BossGiantStateController::Describe(Platform::TypeBuilder<BossGiantStateController>& t) {
    CharacterStateController::Describe(t);
}

QW_REGISTER_BEHAVIOUR(BossGiantStateController, "Quillway.Character.PluggableAI.BossGiantStateController");

}  // namespace Quillway::Character::PluggableAI
