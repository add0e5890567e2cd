/*
 * Reads the controller's record afresh on each decision and hands its shootRadius to the
 * controller's own distance test. The null check comes first, so a controller without a record
 * gives false and the radius is not read.
 */
#include "character/shooter_is_car_in_shoot_range.h"

#include "character/enemy_shooter_state_controller.h"
#include "model/character/shooter_config_data.h"

namespace Quillway::Character::PluggableAI {

bool ShooterIsCarInShootRange::Look(EnemyShooterStateController& controller) const {
    const auto* data = controller.Data();
    return data && controller.IsCarWithin(data->shootRadius);
}

void ShooterIsCarInShootRange::Describe(Platform::TypeBuilder<ShooterIsCarInShootRange>& t) {
    t.Entry("PluggableAI/Enemy/Shooter/Decisions/ShooterIsCarInShootRange", "ShooterIsCarInShootRange");
}

QW_REGISTER_ASSET(ShooterIsCarInShootRange, "Quillway.Character.PluggableAI.ShooterIsCarInShootRange");

}  // namespace Quillway::Character::PluggableAI
