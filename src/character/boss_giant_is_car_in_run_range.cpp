/*
 * Decides whether the car is near enough to be run after, using the same controller distance test
 * as the other boss ranges.
 */
#include "character/boss_giant_is_car_in_run_range.h"

#include "character/boss_giant_state_controller.h"
#include "model/character/boss_config_data.h"

namespace Quillway::Character::PluggableAI {

bool BossGiantIsCarInRunRange::Look(BossGiantStateController& controller) const {
    const auto* data = controller.Data();
    // With runToCarRadius 10, a car at exactly 10 gives true and one at 10.1 gives false.
    return data && controller.IsCarWithin(data->runToCarRadius);
}

void BossGiantIsCarInRunRange::Describe(Platform::TypeBuilder<BossGiantIsCarInRunRange>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Decisions/BossGiantIsCarInRunRange", "BossGiantIsCarInRunRange");
}

QW_REGISTER_ASSET(BossGiantIsCarInRunRange, "Quillway.Character.PluggableAI.BossGiantIsCarInRunRange");

}  // namespace Quillway::Character::PluggableAI
