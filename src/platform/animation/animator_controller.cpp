#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"

namespace Quillway::Platform {

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& t) {
    t.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("default", &AnimatorParameter::defaultValue);
}
QW_REGISTER_RECORD(AnimatorParameter, "Platform.AnimatorParameter");

void AnimatorState::Describe(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("loop", &AnimatorState::loop);
}
QW_REGISTER_RECORD(AnimatorState, "Platform.AnimatorState");

void AnimatorCondition::Describe(TypeBuilder<AnimatorCondition>& t) {
    t.Field("parameter", &AnimatorCondition::parameter).Field("value", &AnimatorCondition::value);
}
QW_REGISTER_RECORD(AnimatorCondition, "Platform.AnimatorCondition");

void AnimatorTransition::Describe(TypeBuilder<AnimatorTransition>& t) {
    t.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}
QW_REGISTER_RECORD(AnimatorTransition, "Platform.AnimatorTransition");

void AnimatorController::Describe(TypeBuilder<AnimatorController>& t) {
    t.Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions)
        .Entry("Animation/AnimatorController", "AnimatorController");
}
QW_REGISTER_ASSET(AnimatorController, "Platform.AnimatorController");

namespace {

// Lengths are compared first, so the loop can index both strings. The casts matter: std::tolower
// is undefined for a negative char. "TRIGGER" equals "trigger", "triggers" does not.
bool EqualsIgnoreCase(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// A linear scan that returns the first match. While OnLoaded is filling the array it sees just the
// entries pushed so far, which is how a duplicate is noticed.
int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameterHashes_.size(); ++i)
        if (parameterHashes_[i] == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int nameHash) const {
    for (size_t i = 0; i < stateHashes_.size(); ++i)
        if (stateHashes_[i] == nameHash) return static_cast<int>(i);
    return -1;
}

void AnimatorController::OnLoaded(LoadContext& ctx) {
    size_t before = ctx.errors ? ctx.errors->size() : 0;
    parameterHashes_.clear();
    parameterTypes_.clear();
    stateHashes_.clear();
    stateFullHashes_.clear();
    stateLoops_.clear();
    stateLengths_.clear();
    anyTransitions_.clear();
    stateTransitions_.clear();
    conditions_.clear();
    defaultIndex_ = -1;
    // Transitions look up the parameters and states the steps before them indexed.
    ReadParameters(ctx);
    ReadStates(ctx);
    ReadTransitions(ctx);
    built_ = !ctx.errors || ctx.errors->size() == before;
}

void AnimatorController::ReadParameters(LoadContext& ctx) {
    for (size_t i = 0; i < parameters.size(); ++i) {
        const AnimatorParameter& p = parameters[i];
        std::string at = "/fields/parameters/" + std::to_string(i);
        ParameterType type = ParameterType::Bool;
        if (EqualsIgnoreCase(p.type, "trigger"))
            type = ParameterType::Trigger;
        else if (!EqualsIgnoreCase(p.type, "bool"))
            ctx.Error(at + "/type", "unknown parameter type " + Quoted(p.type) + "; use \"Bool\" or \"Trigger\"");
        int hash = Animator::StringToHash(p.name);
        if (p.name.empty())
            ctx.Error(at + "/name", "a parameter needs a name");
        else if (FindParameter(hash) >= 0)
            ctx.Error(at + "/name",
                      "parameter " + Quoted(p.name) + " is declared twice (or its name hash clashes with another)");
        parameterHashes_.push_back(hash);
        parameterTypes_.push_back(type);
    }
}

void AnimatorController::ReadStates(LoadContext& ctx) {
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        std::string at = "/fields/states/" + std::to_string(i);
        int hash = Animator::StringToHash(s.name);
        if (s.name.empty() || s.name == kAnyState)
            ctx.Error(at + "/name", "a state needs a name other than \"*\"");
        else if (FindState(hash) >= 0)
            ctx.Error(at + "/name",
                      "state " + Quoted(s.name) + " is declared twice (or its name hash clashes with another)");
        if (!std::isfinite(s.speed) || s.speed < 0)
            ctx.Error(at + "/speed", "a state's speed is zero or a positive number");
        bool loops = s.clip && s.clip->loop;
        if (s.loop == "loop")
            loops = true;
        else if (s.loop == "once")
            loops = false;
        else if (s.loop != "clip")
            ctx.Error(at + "/loop", "unknown loop mode " + Quoted(s.loop) + "; use \"clip\", \"loop\" or \"once\"");
        stateHashes_.push_back(hash);
        stateFullHashes_.push_back(Animator::StringToHash(std::string(kLayerName) + "." + s.name));
        stateLoops_.push_back(loops);
        stateLengths_.push_back(s.clip && s.clip->length > 0 ? s.clip->length : 1.0f);
    }
    stateTransitions_.resize(states.size());

    if (defaultState.empty()) {
        defaultIndex_ = states.empty() ? -1 : 0;
    } else {
        defaultIndex_ = FindState(Animator::StringToHash(defaultState));
        if (defaultIndex_ < 0) ctx.Error("/fields/defaultState", "no state named " + Quoted(defaultState));
    }
}

void AnimatorController::ReadTransitions(LoadContext& ctx) {
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& tr = transitions[i];
        std::string at = "/fields/transitions/" + std::to_string(i);
        bool ok = true;
        int from = -1;
        if (tr.from != kAnyState) {
            from = FindState(Animator::StringToHash(tr.from));
            if (from < 0) {
                ctx.Error(at + "/from", "no state named " + Quoted(tr.from) + " (use \"*\" for any state)");
                ok = false;
            }
        }
        int to = FindState(Animator::StringToHash(tr.to));
        if (to < 0) {
            ctx.Error(at + "/to", "no state named " + Quoted(tr.to));
            ok = false;
        }
        if (tr.hasExitTime && (!std::isfinite(tr.exitTime) || tr.exitTime < 0)) {
            ctx.Error(at + "/exitTime", "the exit time is a normalised time, zero or more");
            ok = false;
        }
        if (tr.conditions.empty() && !tr.hasExitTime) {
            ctx.Error(at + "/conditions",
                      "a transition needs a condition or an exit time, or it would fire at once every time");
            ok = false;
        }
        int first = static_cast<int>(conditions_.size());
        for (size_t c = 0; c < tr.conditions.size(); ++c) {
            const AnimatorCondition& cond = tr.conditions[c];
            std::string cat = at + "/conditions/" + std::to_string(c);
            int p = FindParameter(Animator::StringToHash(cond.parameter));
            if (p < 0) {
                ctx.Error(cat + "/parameter", "no parameter named " + Quoted(cond.parameter));
                ok = false;
                continue;
            }
            if (parameterTypes_[p] == ParameterType::Trigger && !cond.value) {
                ctx.Error(cat + "/value",
                          "trigger " + Quoted(cond.parameter) + " can only be tested for being set (true)");
                ok = false;
            }
            conditions_.push_back({p, cond.value});
        }
        if (!ok) continue;
        Transition compiled{from,
                            to,
                            tr.hasExitTime,
                            tr.exitTime,
                            tr.canTransitionToSelf,
                            first,
                            static_cast<int>(conditions_.size()) - first};
        if (from < 0)
            anyTransitions_.push_back(compiled);
        else
            stateTransitions_[from].push_back(compiled);
    }
}

// Call it again after changing the public fields, because the indexed arrays do not follow them by
// themselves.
bool AnimatorController::Build() {
    std::vector<LoadError> errors;
    LoadContext ctx{nullptr, AssetPath().empty() ? std::string("(controller built in code)") : AssetPath() + ".json",
                    &errors};
    OnLoaded(ctx);
    for (auto& e : errors) Log::Error(e.ToString());
    return built_;
}

}  // namespace Quillway::Platform
