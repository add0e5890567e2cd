/*
 * Reads the controller's record afresh on each decision and hands its detectingRadius to the
 * controller's own distance test. The null check comes first, so a controller without a record
 * gives false and the radius is not read.
 */
#include "character/shooter_is_car_in_sight_range.h"

#include "character/enemy_shooter_state_controller.h"
#include "model/character/shooter_config_data.h"

namespace Quillway::Character::PluggableAI {

bool ShooterIsCarInSightRange::Look(EnemyShooterStateController& controller) const {
    const auto* data = controller.Data();
    return data && controller.IsCarWithin(data->detectingRadius);
}

void ShooterIsCarInSightRange::Describe(Platform::TypeBuilder<ShooterIsCarInSightRange>& t) {
    t.Entry("PluggableAI/Enemy/Shooter/Decisions/ShooterIsCarInSightRange", "ShooterIsCarInSightRange");
}

QW_REGISTER_ASSET(ShooterIsCarInSightRange, "Quillway.Character.PluggableAI.ShooterIsCarInSightRange");

}  // namespace Quillway::Character::PluggableAI
