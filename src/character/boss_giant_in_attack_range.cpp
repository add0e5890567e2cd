/*
 * Decides whether the car is within the boss's striking distance, by handing the record's
 * attackRadius to the controller's IsCarWithin.
 */
#include "character/boss_giant_in_attack_range.h"

#include "character/boss_giant_state_controller.h"
#include "model/character/boss_config_data.h"

namespace Quillway::Character::PluggableAI {

bool BossGiantInAttackRange::Look(BossGiantStateController& controller) const {
    const auto* data = controller.Data();
    // The null test must come first, as the radius is read through the record; without a record
    // the answer is false.
    return data && controller.IsCarWithin(data->attackRadius);
}

void BossGiantInAttackRange::Describe(Platform::TypeBuilder<BossGiantInAttackRange>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Decisions/BossGiantInAttackRange", "BossGiantInAttackRange");
}

QW_REGISTER_ASSET(BossGiantInAttackRange, "Quillway.Character.PluggableAI.BossGiantInAttackRange");

}  // namespace Quillway::Character::PluggableAI
