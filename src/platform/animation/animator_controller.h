#pragma once
#include <string>
#include <vector>

#include "platform/content/asset.h"
#include "platform/content/reflect.h"

namespace Quillway::Platform {

class AnimationClip;

// A parameter that transitions test: "type" is "Bool" or "Trigger".
struct AnimatorParameter {
    std::string name;
    std::string type = "Bool";
    bool defaultValue = false;  // authored as "default"; bools only
    static void Describe(TypeBuilder<AnimatorParameter>& t);
};

// A state of layer 0 playing one clip (or none: then it lasts one second). "loop" is "clip" (the
// clip's own flag), "loop" or "once".
struct AnimatorState {
    std::string name;
    AnimationClip* clip = nullptr;
    float speed = 1;
    std::string loop = "clip";
    static void Describe(TypeBuilder<AnimatorState>& t);
};

// A bool parameter equal to `value`, or a trigger that is set (then `value` stays true).
struct AnimatorCondition {
    std::string parameter;
    bool value = true;
    static void Describe(TypeBuilder<AnimatorCondition>& t);
};

// From a state ("from": a state name, or "*" for any state) to another when every condition
// holds and, with `hasExitTime`, once the source state's normalised time has reached `exitTime`.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    bool canTransitionToSelf = false;  // any-state transitions only
    static void Describe(TypeBuilder<AnimatorTransition>& t);
};

// An animation controller asset (class "Platform.AnimatorController"): bool and trigger
// parameters, the states of layer 0 with their clips, the default state and the transitions.
// Shared read-only by every Animator that uses it; the loader checks it and builds the indexed
// form below, which the Animators read each frame.
class AnimatorController : public Asset {
public:
    static constexpr const char* kAnyState = "*";

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;

    enum class ParameterType { Bool, Trigger };
    struct Condition {
        int parameter;
        bool value;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        bool hasExitTime;
        float exitTime;
        bool canTransitionToSelf;
        int firstCondition;
        int conditionCount;
    };

    // Checks names and values and builds the indexed form. The loader calls it; code that builds
    // or edits a controller calls Build(). False (with errors logged) when broken.
    void OnLoaded(LoadContext& ctx) override;
    bool Build();
    bool IsBuilt() const { return built_; }

    int ParameterCount() const { return static_cast<int>(parameterHashes_.size()); }
    int FindParameter(int nameHash) const;  // -1 when there is none
    ParameterType TypeOf(int index) const { return parameterTypes_[index]; }

    int StateCount() const { return static_cast<int>(stateHashes_.size()); }
    int FindState(int nameHash) const;
    int DefaultStateIndex() const { return defaultIndex_; }
    int StateHash(int index) const { return stateHashes_[index]; }
    int StateFullPathHash(int index) const { return stateFullHashes_[index]; }
    bool StateLoops(int index) const { return stateLoops_[index]; }
    float StateLength(int index) const { return stateLengths_[index]; }  // seconds at speed 1

    const std::vector<Transition>& AnyStateTransitions() const { return anyTransitions_; }
    const std::vector<Transition>& TransitionsFrom(int state) const { return stateTransitions_[state]; }
    const Condition& ConditionAt(int index) const { return conditions_[index]; }

    // The name of layer 0 in full state paths ("Base Layer.Idle").
    static constexpr const char* kLayerName = "Base Layer";

    static void Describe(TypeBuilder<AnimatorController>& t);

private:
    // The steps of OnLoaded, in order; each reports its own field's errors.
    void ReadParameters(LoadContext& ctx);
    void ReadStates(LoadContext& ctx);  // and the default state
    void ReadTransitions(LoadContext& ctx);

    bool built_ = false;
    std::vector<int> parameterHashes_;
    std::vector<ParameterType> parameterTypes_;
    std::vector<int> stateHashes_, stateFullHashes_;
    std::vector<bool> stateLoops_;
    std::vector<float> stateLengths_;
    int defaultIndex_ = -1;
    std::vector<Transition> anyTransitions_;
    std::vector<std::vector<Transition>> stateTransitions_;
    std::vector<Condition> conditions_;
};

}  // namespace Quillway::Platform
