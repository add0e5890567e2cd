/*
 * Answers the car and input questions from the controller's state and the ally's config record,
 * and registers the five decisions as assets.
 */
#include "character/ally_decisions.h"

#include "input/i_improved_touchpad.h"
#include "model/character/ally_config_data.h"

namespace Quillway::Character::PluggableAI {

// The two range checks differ just in the radius they pass on; both read it from the record, which
// is there only after the controller's Init.
bool IsCarInRunRange::Look(AllyStateController& c) const { return c.IsCarWithin(c.Data().moveTowardsRadius); }
bool IsCarInSightRange::Look(AllyStateController& c) const { return c.IsCarWithin(c.Data().detectingRadius); }

bool IsInputActive::Decide(AllyStateController& c) {
    // The flag comes first: until it is set, a held pointer counts for nothing, and a missing
    // touch pad counts as not held.
    return c.ResponseToInput() && c.Touchpad() && c.Touchpad()->PointerHolding();
}

void IsBossAttack::Describe(Platform::TypeBuilder<IsBossAttack>& t) {
    t.Entry("PluggableAI/Ally/Decisions/IsBossAttack", "IsBossAttack");
}
void IsCarInRunRange::Describe(Platform::TypeBuilder<IsCarInRunRange>& t) {
    t.Entry("PluggableAI/Ally/Decisions/IsCarInRunRange", "IsCarInRunRange");
}
void IsCarInSightRange::Describe(Platform::TypeBuilder<IsCarInSightRange>& t) {
    t.Entry("PluggableAI/Ally/Decisions/IsCarInSightRange", "IsCarInSightRange");
}
void IsInputActive::Describe(Platform::TypeBuilder<IsInputActive>& t) {
    t.Entry("PluggableAI/Ally/Decisions/IsInputActive", "IsInputActive");
}
void IsPickUpped::Describe(Platform::TypeBuilder<IsPickUpped>& t) {
    t.Entry("PluggableAI/Ally/Decisions/IsPickUpped", "IsPickUpped");
}

// The registered names are written out by hand, apart from the entries above, so a new decision
// needs both.
QW_REGISTER_ASSET(IsBossAttack, "Quillway.Character.PluggableAI.IsBossAttack");
QW_REGISTER_ASSET(IsCarInRunRange, "Quillway.Character.PluggableAI.IsCarInRunRange");
QW_REGISTER_ASSET(IsCarInSightRange, "Quillway.Character.PluggableAI.IsCarInSightRange");
QW_REGISTER_ASSET(IsInputActive, "Quillway.Character.PluggableAI.IsInputActive");
QW_REGISTER_ASSET(IsPickUpped, "Quillway.Character.PluggableAI.IsPickUpped");

}  // namespace Quillway::Character::PluggableAI
