#include "character/boss_giant_state_controller.h"

#include "model/character/boss_config_data.h"
#include "platform/math/vec3.h"

namespace Quillway::Character::PluggableAI {

void BossGiantStateController::Init(const Model::Character::BossConfigData& data,
                                    ICharacterAnimationSystem* animationSystem, Platform::Transform* targetCar) {
    CharacterStateController::Init(targetCar);
    _data = &data;
    _animationSystem = animationSystem;
}

bool BossGiantStateController::IsCarWithin(float radius) const {
    const Platform::Transform* car = TargetCar.Get();
    if (!car) return false;
    const Platform::Transform* eyes = Eyes ? Eyes.Get() : &GetTransform();
    return Distance(car->Position(), eyes->Position()) <= radius;
}

void BossGiantStateController::Describe(Platform::TypeBuilder<BossGiantStateController>& t) {
    CharacterStateController::Describe(t);
}

QW_REGISTER_BEHAVIOUR(BossGiantStateController, "Quillway.Character.PluggableAI.BossGiantStateController");

}  // namespace Quillway::Character::PluggableAI
