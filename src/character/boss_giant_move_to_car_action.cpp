/*
 * Starts the run animation on entry, then moves the boss toward the car each frame by writing its
 * transform's position directly.
 */
#include "character/boss_giant_move_to_car_action.h"

#include "character/boss_giant_state_controller.h"
#include "character/i_character_animation_system.h"
#include "model/character/boss_config_data.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Character::PluggableAI {

void BossGiantMoveToCarAction::OnBegin(BossGiantStateController& controller) {
    if (auto* animation = controller.AnimationSystem()) animation->Run();
}

void BossGiantMoveToCarAction::MoveToTarget(BossGiantStateController& controller) const {
    Platform::Transform* target = controller.TargetCar.Get();
    // Without a car to head for or a record to give the speed, the boss stays where it is.
    if (!target || !controller.Data()) return;
    Platform::Transform& self = controller.Transform();
    // Scaling by frame time keeps the speed independent of frame rate: speed 6 over a 0.02 s frame
    // gives a step of 0.12.
    float step = controller.Data()->movementSpeedMax * Platform::Time::DeltaTime();
    // MoveTowards stops at the target when less than a step remains, so the boss does not
    // overshoot.
    self.SetPosition(Mathf::MoveTowards(self.Position(), target->Position(), step));
}

void BossGiantMoveToCarAction::Describe(Platform::TypeBuilder<BossGiantMoveToCarAction>& t) {
    t.Entry("PluggableAI/Enemy/BossGiant/Actions/BossGiantMoveToCarAction", "BossGiantMoveToCarAction");
}

QW_REGISTER_ASSET(BossGiantMoveToCarAction, "Quillway.Character.PluggableAI.BossGiantMoveToCarAction");

}  // namespace Quillway::Character::PluggableAI
