/*
 * Answers whether the car is near enough for the runner to notice it, using detectingRadius from
 * the runner's record.
 */
#include "character/runner_is_car_in_sight_range.h"

#include "character/enemy_runner_state_controller.h"
#include "model/character/runner_config_data.h"

namespace Quillway::Character::PluggableAI {

bool RunnerIsCarInSightRange::Look(EnemyRunnerStateController& controller) const {
    const auto* data = controller.Data();
    // Without a record the answer is false and the radius is not read, so a runner before Init
    // sees nothing.
    return data && controller.IsCarWithin(data->detectingRadius);
}

void RunnerIsCarInSightRange::Describe(Platform::TypeBuilder<RunnerIsCarInSightRange>& t) {
    t.Entry("PluggableAI/Enemy/Runner/Decisions/RunnerIsCarInSightRange", "RunnerIsCarInSightRange");
}

QW_REGISTER_ASSET(RunnerIsCarInSightRange, "Quillway.Character.PluggableAI.RunnerIsCarInSightRange");

}  // namespace Quillway::Character::PluggableAI
