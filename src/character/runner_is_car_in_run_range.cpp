/*
 * Answers whether the car is near enough for the runner to go after it.
 */
#include "character/runner_is_car_in_run_range.h"

#include "character/enemy_runner_state_controller.h"
#include "model/character/runner_config_data.h"

namespace Quillway::Character::PluggableAI {

bool RunnerIsCarInRunRange::Look(EnemyRunnerStateController& controller) const {
    const auto* data = controller.Data();
    // The null test must stay first, as it guards the read of the radius. With a radius of 8, a
    // car at 8 counts and one at 8.1 does not.
    return data && controller.IsCarWithin(data->moveTowardsRadius);
}

void RunnerIsCarInRunRange::Describe(Platform::TypeBuilder<RunnerIsCarInRunRange>& t) {
    t.Entry("PluggableAI/Enemy/Runner/Decisions/RunnerIsCarInRunRange", "RunnerIsCarInRunRange");
}

QW_REGISTER_ASSET(RunnerIsCarInRunRange, "Quillway.Character.PluggableAI.RunnerIsCarInRunRange");

}  // namespace Quillway::Character::PluggableAI
