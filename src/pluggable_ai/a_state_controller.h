#pragma once
#include <cstdio>
#include <string>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/state_hash.h"
#include "platform/core/time.h"
#include "pluggable_ai/state.h"

namespace Quillway::PluggableAI {

// The behaviour that runs a character's machine: `T` is the concrete controller (derived from
// AStateController<T>), passed to the states, actions and decisions, which reach the character
// only through its members. Its start step enters the authored initial state (OnBegin only, no
// decision); each per-frame step runs the current state. Both wait while the behaviour is
// disabled, so a controller disabled before its first frame enters its initial state only
// after it is first enabled, just before its first per-frame step. A concrete controller that
// needs its own Start or Update calls these from it.
template <class T>
class AStateController : public Platform::Behaviour, public Platform::IHashedState {
public:
    void Start() override {
        if (currentState) currentState->OnBegin(Controller());
    }
    void Update() override {
        if (currentState) currentState->UpdateState(Controller());
    }

    // Leaves the current state for `nextState`, unless it is the remain state. Without an
    // authored remain state an empty target therefore changes nothing; with one, an empty
    // target leaves the machine without a state, and it then does nothing.
    void TransitionToState(State<T>* nextState) {
        if (nextState == remainState) return;
        if (currentState) currentState->OnExit(Controller());
        _lastTransition = {currentState, Platform::Time::GameTime()};
        currentState = nextState;
        if (nextState) nextState->OnBegin(Controller());
    }

    void HashState(Platform::StateHasher& hasher) const override {
        hasher.Text(currentState ? currentState->AssetPath() : "");
        hasher.Int(this->Enabled() ? 1 : 0);
    }
    // The current state and the last transition, for the inspector.
    std::string StateSummary() const override {
        std::string out = "state " + (currentState ? currentState->AssetName() : std::string("(none)"));
        if (_lastTransition.at < 0) return out + ", no transition yet";
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", _lastTransition.at);
        return out + ", entered from " + (_lastTransition.from ? _lastTransition.from->AssetName() : "(none)") +
               " at " + at + " s";
    }

    // Concrete controllers inherit these fields; one that has fields of its own calls this
    // first from its own Describe.
    template <class Self>
    static void Describe(Platform::TypeBuilder<Self>& t) {
        t.template Field<State<T>*>("currentState", &AStateController::currentState);
        t.template Field<State<T>*>("remainState", &AStateController::remainState);
    }

protected:
    // Editor debug drawing; nothing here.
    virtual void OnDrawGizmos() {}

    State<T>* currentState = nullptr;  // authored: the initial state
    State<T>* remainState = nullptr;   // authored sentinel, never entered

private:
    struct Transition {
        const State<T>* from = nullptr;
        double at = -1;  // game seconds
    };
    T& Controller() { return static_cast<T&>(*this); }
    Transition _lastTransition;
};

}  // namespace Quillway::PluggableAI
