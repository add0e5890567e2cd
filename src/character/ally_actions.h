#pragma once
#include "character/ally_state_controller.h"
#include "pluggable_ai/action.h"

// The ally's seven actions: waving, turning to the car, running to it, idling and aligning in
// the trunk, turning and shooting with the player's input, and turning to the boss.
namespace Quillway::Character::PluggableAI {

using AllyAction = ::Quillway::PluggableAI::Action<AllyStateController>;

class WaveAction : public AllyAction {
public:
    void OnBegin(AllyStateController& c) override;
    static void Describe(Platform::TypeBuilder<WaveAction>& t);
};

// The align-to-target family: only the yaw moves, easing the shorter way toward the target yaw.
class AlignToCarAction : public AllyAction {
public:
    void Act(AllyStateController& c) override { AlignToTarget(c); }
    static void Describe(Platform::TypeBuilder<AlignToCarAction>& t);

private:
    void AlignToTarget(AllyStateController& c) const;
};

class MoveToCarAction : public AllyAction {
public:
    void OnBegin(AllyStateController& c) override;
    void Act(AllyStateController& c) override { MoveToTarget(c); }
    static void Describe(Platform::TypeBuilder<MoveToCarAction>& t);

private:
    void MoveToTarget(AllyStateController& c) const;
};

class IdleInCarTrunkAction : public AllyAction {
public:
    void OnBegin(AllyStateController& c) override;
    static void Describe(Platform::TypeBuilder<IdleInCarTrunkAction>& t);
};

class AlignInTrunkAction : public AllyAction {
public:
    void Act(AllyStateController& c) override;
    static void Describe(Platform::TypeBuilder<AlignInTrunkAction>& t);
};

class RotateWithInputAndShootAction : public AllyAction {
public:
    void OnBegin(AllyStateController& c) override;
    void Act(AllyStateController& c) override;
    void OnExit(AllyStateController& c) override;
    static void Describe(Platform::TypeBuilder<RotateWithInputAndShootAction>& t);

private:
    void RotateWithCamera(AllyStateController& c) const;
    void Rotate(AllyStateController& c) const;
    float GetHorizontalRotationOffset(AllyStateController& c) const;
    float GetLearpedAngle(float from, float to, AllyStateController& c) const;
};

class AlignToBossAction : public AllyAction {
public:
    void Act(AllyStateController& c) override { AlignToBoss(c); }
    static void Describe(Platform::TypeBuilder<AlignToBossAction>& t);

private:
    void AlignToBoss(AllyStateController& c) const;
};

}  // namespace Quillway::Character::PluggableAI
