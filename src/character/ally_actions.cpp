/*
 * Moves, turns and animates the ally through the state controller passed to each call. The begin
 * hooks choose an animation or open the shooting gate, and the Act methods make one frame's worth
 * of movement or turning. The one value that must last between frames, the desired heading of a
 * drag, is stored in the controller, not in the action.
 */
#include "character/ally_actions.h"

#include <cmath>

#include "character/align_family.h"
#include "character/i_shooter_animation_system.h"
#include "character/shooting_system.h"
#include "input/i_improved_touchpad.h"
#include "model/character/ally_config_data.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"

namespace Quillway::Character::PluggableAI {

using Platform::Time;
using Platform::Transform;

void WaveAction::OnBegin(AllyStateController& c) {
    if (c.AnimationSystem()) c.AnimationSystem()->Idle();
}

void AlignToCarAction::AlignToTarget(AllyStateController& c) const {
    if (c.TargetCar) AlignFamily::TurnToward(c.Transform(), c.TargetCar->Position(), c.Data().rotationSmooth);
}

void MoveToCarAction::OnBegin(AllyStateController& c) {
    if (c.AnimationSystem()) c.AnimationSystem()->Run();
}

void MoveToCarAction::MoveToTarget(AllyStateController& c) const {
    if (!c.TargetCar) return;
    Transform& self = c.Transform();
    Vec3 from = self.Position();
    // The step does not overshoot the car: at speed 6 and a 0.02 s frame it is at most 0.12 units.
    Vec3 step = Mathf::MoveTowards(from, c.TargetCar->Position(), c.Data().movementSpeedMax * Time::DeltaTime());
    // The ally keeps its own height, whatever the car's.
    self.SetPosition({step.x, from.y, step.z});
}

void IdleInCarTrunkAction::OnBegin(AllyStateController& c) {
    if (c.AnimationSystem()) c.AnimationSystem()->IdleAim();
}

// Takes over the car's heading instead of looking at the car, since a seated ally rides along with
// it.
void AlignInTrunkAction::Act(AllyStateController& c) {
    if (c.TargetCar) AlignFamily::TurnToYaw(c.Transform(), c.TargetCar->EulerAngles().y, c.Data().inputRotationDamping);
}

void AlignToBossAction::AlignToBoss(AllyStateController& c) const {
    if (c.Boss()) AlignFamily::TurnToward(c.Transform(), c.Boss()->Position(), c.Data().rotationSmooth);
}

void RotateWithInputAndShootAction::OnBegin(AllyStateController& c) {
    if (c.GetShootingSystem()) c.GetShootingSystem()->CanShoot(true);
}

void RotateWithInputAndShootAction::Act(AllyStateController& c) {
    // Until the boss attack the camera sets the heading; after that the pointer's drag does.
    if (!c.BossAttack())
        RotateWithCamera(c);
    else
        Rotate(c);
}

void RotateWithInputAndShootAction::OnExit(AllyStateController& c) {
    // Zero means no stored heading, so the next drag starts from the yaw the ally has then.
    c.SetPreviouseDesiredHorizontalRotation(0);
    if (c.GetShootingSystem()) c.GetShootingSystem()->CanShoot(false);
}

void RotateWithInputAndShootAction::RotateWithCamera(AllyStateController& c) const {
    if (!c.Camera()) return;
    Transform& self = c.Transform();
    Vec3 local = self.LocalEulerAngles();
    self.SetRotation(Quat::Euler(local.x, c.Camera()->EulerAngles().y, local.z));
}

float RotateWithInputAndShootAction::GetHorizontalRotationOffset(AllyStateController& c) const {
    float dx = c.Touchpad() ? c.Touchpad()->PointerDelta().x : 0.0f;
    return dx == 0.0f ? 0.0f : dx * c.Data().inputSensivity;
}

float RotateWithInputAndShootAction::GetLearpedAngle(float from, float to, AllyStateController& c) const {
    return Mathf::LerpAngle(from, to, Time::DeltaTime() * c.Data().inputRotationDamping);
}

void RotateWithInputAndShootAction::Rotate(AllyStateController& c) const {
    Transform& self = c.Transform();
    Vec3 e = self.LocalEulerAngles();
    float base = c.PreviouseDesiredHorizontalRotation() != 0.0f ? c.PreviouseDesiredHorizontalRotation() : e.y;
    // With no stored heading, a yaw of 30, a drag of 10 and a sensitivity of 0.2 give 32; a
    // further drag of 5 gives 33, even if the body still lags behind.
    float desired = base + GetHorizontalRotationOffset(c);
    c.SetPreviouseDesiredHorizontalRotation(desired);
    Vec3 now = self.EulerAngles();
    // Pitch and yaw ease by frame time x damping, while the roll is set to 0 at once.
    self.SetRotation(Quat::Euler(GetLearpedAngle(now.x, e.x, c), GetLearpedAngle(now.y, desired, c), 0));
}

// Both names are built from the class name, so renaming a class also changes its menu path and its
// registered name.
#define QW_ALLY_ACTION(Type)                                                                                   \
    void Type::Describe(Platform::TypeBuilder<Type>& t) { t.Entry("PluggableAI/Ally/Actions/" #Type, #Type); } \
    QW_REGISTER_ASSET(Type, "Quillway.Character.PluggableAI." #Type)

QW_ALLY_ACTION(WaveAction);
QW_ALLY_ACTION(AlignToCarAction);
QW_ALLY_ACTION(MoveToCarAction);
QW_ALLY_ACTION(IdleInCarTrunkAction);
QW_ALLY_ACTION(AlignInTrunkAction);
QW_ALLY_ACTION(RotateWithInputAndShootAction);
QW_ALLY_ACTION(AlignToBossAction);

}  // namespace Quillway::Character::PluggableAI
