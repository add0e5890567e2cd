/*
 * Decides whether the boss notices the car, comparing its distance with the record's
 * detectingRadius through the controller.
 */
#include "character/boss_giant_is_car_in_sight_range.h"

#include "character/boss_giant_state_controller.h"
#include "model/character/boss_config_data.h"

namespace Quillway::Character::PluggableAI {

bool BossGiantIsCarInSightRange::Look(BossGiantStateController& controller) const {
    const auto* data = controller.Data();
    // Nothing is remembered between calls: a car that leaves the radius turns the answer back to
    // false at the next one.
    return data && controller.IsCarWithin(data->detectingRadius);
}

void BossGiantIsCarInSightRange::Describe(Platform::TypeBuilder<BossGiantIsCarInSightRange>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Decisions/BossGiantIsCarInSightRange", "BossGiantIsCarInSightRange");
}

QW_REGISTER_ASSET(BossGiantIsCarInSightRange, "Quillway.Character.PluggableAI.BossGiantIsCarInSightRange");

}  // namespace Quillway::Character::PluggableAI
