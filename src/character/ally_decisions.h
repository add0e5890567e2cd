/*
 * Each class turns one piece of the controller's state into a yes or no and adds no fields, so one
 * decision can serve several allies.
 */
#pragma once
#include "character/ally_state_controller.h"
#include "pluggable_ai/decision.h"

// The ally's five decisions: questions about its flags, the touch pad and its distance to the car.
namespace Quillway::Character::PluggableAI {

using AllyDecision = ::Quillway::PluggableAI::Decision<AllyStateController>;

// AllyPresenter sets this flag at the car's end point and again at the boss's death, and does not
// clear it.
class IsBossAttack : public AllyDecision {
public:
    bool Decide(AllyStateController& c) override { return c.BossAttack(); }
    static void Describe(Platform::TypeBuilder<IsBossAttack>& t);
};

// Measured against moveTowardsRadius.
class IsCarInRunRange : public AllyDecision {
public:
    bool Decide(AllyStateController& c) override { return Look(c); }
    static void Describe(Platform::TypeBuilder<IsCarInRunRange>& t);

private:
    bool Look(AllyStateController& c) const;
};

// Measured against detectingRadius, which is set independently of the run radius.
class IsCarInSightRange : public AllyDecision {
public:
    bool Decide(AllyStateController& c) override { return Look(c); }
    static void Describe(Platform::TypeBuilder<IsCarInSightRange>& t);

private:
    bool Look(AllyStateController& c) const;
};

class IsInputActive : public AllyDecision {
public:
    bool Decide(AllyStateController& c) override;
    static void Describe(Platform::TypeBuilder<IsInputActive>& t);
};

// Reads the controller's own seat flag, which is kept apart from the presenter's.
class IsPickUpped : public AllyDecision {
public:
    bool Decide(AllyStateController& c) override { return c.PickUpped(); }
    static void Describe(Platform::TypeBuilder<IsPickUpped>& t);
};

}  // namespace Quillway::Character::PluggableAI
