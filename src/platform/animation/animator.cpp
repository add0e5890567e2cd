#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace Quillway::Platform {

void Animator::Describe(TypeBuilder<Animator>& t) { t.Field("controller", &Animator::controller); }
QW_REGISTER_BEHAVIOUR(Animator, "Platform.Animator");

void Animator::SetController(AnimatorController* c) {
    controller = c;
    // Forces a full reset even when the same controller is set again.
    bound_ = nullptr;
    EnsureReady();
    // While disabled, binding is left to OnEnable, which finds the bindings marked invalid.
    if (IsActiveAndEnabled()) BindClips();
}

bool Animator::EnsureReady() {
    if (!controller) return false;
    if (bound_ == controller) return true;
    if (!controller->IsBuilt()) controller->Build();
    bound_ = controller;
    values_.assign(controller->ParameterCount(), 0);
    // Only bools take their authored default; triggers start cleared.
    for (int i = 0; i < controller->ParameterCount() && i < static_cast<int>(controller->parameters.size()); ++i)
        values_[i] =
            controller->TypeOf(i) == AnimatorController::ParameterType::Bool && controller->parameters[i].defaultValue;
    // The old bindings belong to the previous controller's states, so they must not be indexed by
    // the new state.
    bindingsValid_ = false;
    posed_ = false;
    Enter(controller->DefaultStateIndex());
    return true;
}

void Animator::BindClips() {
    if (!EnsureReady()) return;
    // Each state gets an entry, even one without a clip, so state_ can index this list directly. A
    // null clip makes an empty binding.
    bindings_.assign(controller->StateCount(), {});
    for (int i = 0; i < controller->StateCount(); ++i) {
        AnimationClip* clip = i < static_cast<int>(controller->states.size()) ? controller->states[i].clip : nullptr;
        if (clip && !clip->IsBuilt()) clip->Build();
        for (auto& missing : bindings_[i].Bind(clip, GetTransform()))
            Log::Warning("Animator on '" + Object().Name() + "': clip '" + clip->AssetName() + "' of state '" +
                         controller->states[i].name + "' has no target for " + missing + "; that track is skipped");
    }
    bindingsValid_ = true;
}

void Animator::Enter(int state) {
    state_ = state;
    stateTime_ = 0;
    normalized_ = 0;
}

void Animator::Evaluate(float dt) {
    if (!EnsureReady() || state_ < 0) return;
    // Needed when EnsureReady has just switched controllers and dropped the bindings.
    if (!bindingsValid_) BindClips();
    // With no time passing nothing changes, except that a first pose is still written.
    if (dt <= 0 && posed_) return;
    // Kept from before the step so that Ready can tell whether an exit point was crossed in this
    // frame.
    double previous = normalized_;
    stateTime_ += static_cast<double>(dt) * controller->states[state_].speed;
    normalized_ = stateTime_ / controller->StateLength(state_);
    // May change state_ and reset the time, so the lines below read both afresh: a newly entered
    // state is posed at time 0 in this same frame.
    TakeTransition(previous);
    if (const AnimationClip* clip = bindings_[state_].Clip())
        bindings_[state_].Apply(clip->ClipTime(stateTime_, controller->StateLoops(state_)));
    posed_ = true;
}

// Any-state transitions first, then the current state's, each list in authored order.
void Animator::TakeTransition(double previousNormalized) {
    for (const Transition& t : controller->AnyStateTransitions()) {
        // Without this, a condition that stays true would restart the state it leads to every
        // frame.
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (Ready(t, previousNormalized)) return Take(t);
    }
    for (const Transition& t : controller->TransitionsFrom(state_))
        if (Ready(t, previousNormalized)) return Take(t);
}

bool Animator::Ready(const Transition& t, double previousNormalized) const {
    if (t.hasExitTime) {
        // With an exit time of 0.75 in a looping state, a step from 0.7 to 0.8 moves the floor
        // from -1 to 0 and passes. From 0.8 to 0.9 it stays 0 and is refused, and from 1.7 to 1.8
        // it passes again. Other states may leave in any frame from the exit time on.
        double e = t.exitTime;
        if (normalized_ < e) return false;
        // A looping state with an exit time inside one play leaves each time it passes that point.
        if (controller->StateLoops(state_) && e < 1 &&
            std::floor(normalized_ - e) <= std::floor(previousNormalized - e))
            return false;
    }
    for (int i = 0; i < t.conditionCount; ++i) {
        const auto& c = controller->ConditionAt(t.firstCondition + i);
        bool v = values_[c.parameter] != 0;
        // A trigger only has to be set, whatever value the condition holds; a bool must equal that
        // value.
        if (controller->TypeOf(c.parameter) == AnimatorController::ParameterType::Trigger ? !v : v != c.value)
            return false;
    }
    return true;
}

void Animator::Take(const Transition& t) {
    // Triggers are used up only here, so one tested by a transition that was not ready stays set
    // for later frames.
    for (int i = 0; i < t.conditionCount; ++i) {
        const auto& c = controller->ConditionAt(t.firstCondition + i);
        if (controller->TypeOf(c.parameter) == AnimatorController::ParameterType::Trigger) values_[c.parameter] = 0;
    }
    Enter(t.to);
}

void Animator::Set(int id, bool value, std::string_view name) {
    // Id 0 stands for the missing controller, so all names share one warning.
    if (!EnsureReady()) return WarnOnce(0, name);
    int p = controller->FindParameter(id);
    if (p < 0) return WarnOnce(id, name);
    values_[p] = value;
}

bool Animator::GetBool(int id) const {
    if (!controller) return false;
    int p = controller->FindParameter(id);
    if (p < 0) return false;
    // This const method cannot bind, so for a controller not yet taken up it answers with the
    // value binding would assign: the default for a bool, false for a trigger.
    if (bound_ != controller)
        return p < static_cast<int>(controller->parameters.size()) &&
               controller->TypeOf(p) == AnimatorController::ParameterType::Bool &&
               controller->parameters[p].defaultValue;
    return values_[p] != 0;
}

void Animator::WarnOnce(int id, std::string_view name) {
    // The list is not cleared when the controller changes, so an id is reported once in this
    // Animator's life.
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    std::string who = "Animator on '" + Object().Name() + "'";
    if (!controller) return Log::Warning(who + " has no controller; parameters are ignored");
    std::string what = name.empty() ? "with name hash " + std::to_string(id) : "'" + std::string(name) + "'";
    Log::Warning(who + ": controller '" + controller->AssetPath() + "' has no parameter " + what +
                 "; the call is ignored");
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layerIndex) const {
    AnimatorStateInfo info;
    if (layerIndex != 0 || !controller || !controller->IsBuilt()) return info;
    // Before the controller is taken up, the default state is reported at time 0, which is where
    // EnsureReady will start.
    bool current = bound_ == controller;
    int s = current ? state_ : controller->DefaultStateIndex();
    if (s < 0) return info;
    info.shortNameHash = controller->StateHash(s);
    info.fullPathHash = controller->StateFullPathHash(s);
    info.normalizedTime = current ? static_cast<float>(normalized_) : 0.0f;
    info.length = controller->StateLength(s);
    info.speed = controller->states[s].speed;
    info.loop = controller->StateLoops(s);
    return info;
}

void Animator::Awake() { EnsureReady(); }

void Animator::OnEnable() {
    // Bindings survive a disable, so enabling again normally skips the hierarchy walk; children
    // changed meanwhile need Rebind.
    if (!bindingsValid_) BindClips();
    GetScene().Module<AnimationSystem>().Add(*this);
}

void Animator::OnDisable() {
    if (auto* system = GetScene().FindModule<AnimationSystem>()) system->Remove(*this);
}

}  // namespace Quillway::Platform
