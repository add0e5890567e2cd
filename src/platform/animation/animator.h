#pragma once
#include <string_view>
#include <vector>

#include "platform/animation/animation_binding.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/animator_state_info.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

namespace Quillway::Platform {

// Plays an AnimatorController on its object ("Platform.Animator"): holds the parameter values,
// the current state of layer 0 and its play time. In the frame's animation phase (after the
// per-frame steps and frame tasks, before the after-update steps) the AnimationSystem advances
// every enabled Animator by the game frame time, takes at most one transition, then poses the
// objects of the state's clip. A disabled Animator keeps its state and pose and does not advance;
// a frame of zero game time (time scale 0) changes nothing.
//
// Parameters are found by name hash (StringToHash). Setting a parameter the controller lacks is
// ignored with one warning per name. SetBool on a trigger sets or clears it. A trigger stays set
// until a transition that tests it is taken (which clears it) or ResetTrigger.
class Animator : public Behaviour {
public:
    AnimatorController* controller = nullptr;

    static constexpr int StringToHash(std::string_view name) { return AnimatorNameHash(name); }

    // Changes the controller: parameters back to their defaults, the default state from its start.
    void SetController(AnimatorController* c);

    void SetBool(std::string_view name, bool value) { Set(StringToHash(name), value, name); }
    void SetBool(int id, bool value) { Set(id, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    void SetTrigger(std::string_view name) { Set(StringToHash(name), true, name); }
    void SetTrigger(int id) { Set(id, true, {}); }
    void ResetTrigger(std::string_view name) { Set(StringToHash(name), false, name); }
    void ResetTrigger(int id) { Set(id, false, {}); }
    bool HasParameter(int id) const { return controller && controller->FindParameter(id) >= 0; }

    // Layer 0 is the only layer; other layers read as an empty state.
    AnimatorStateInfo GetCurrentStateInfo(int layerIndex) const;

    // The animation phase's step for this Animator; called by the AnimationSystem.
    void Evaluate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animator>& t);

private:
    using Transition = AnimatorController::Transition;
    bool EnsureReady();
    void BindClips();
    void Enter(int state);
    void TakeTransition(double previousNormalized);
    bool Ready(const Transition& t, double previousNormalized) const;
    void Take(const Transition& t);
    void Set(int id, bool value, std::string_view name);
    void WarnOnce(int id, std::string_view name);

    const AnimatorController* bound_ = nullptr;  // the controller the values below belong to
    std::vector<char> values_;
    std::vector<AnimationBinding> bindings_;  // one per state
    bool bindingsValid_ = false;
    int state_ = -1;
    double stateTime_ = 0;  // clip seconds played in the current state
    double normalized_ = 0;
    bool posed_ = false;
    std::vector<int> warned_;
};

}  // namespace Quillway::Platform
