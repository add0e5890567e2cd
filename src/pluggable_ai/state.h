#pragma once
#include <cstddef>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/color4.h"
#include "pluggable_ai/action.h"
#include "pluggable_ai/transition.h"

namespace Quillway::PluggableAI {

// A state of a character's machine: the actions it runs every frame and the transitions it
// checks after them. An asset shared by every controller in it at the same time; the controller
// passes itself in. Concrete state types (one per controller type) add nothing; they exist to be
// registered under a name. The controller type may be incomplete where a state type is declared.
template <class T>
class State : public Platform::Asset {
public:
    std::vector<Action<T>*> actions;
    std::vector<Transition<T>> transitions;
    Color4 gizmosColor{0.5f, 0.5f, 0.5f, 1.0f};  // editor debug drawing only

    // The actions' Act in order, then every transition of this state in order. A transition
    // that switches does not end the loop: the later decisions are asked of the controller
    // already in the new state, and a later switch leaves at once the state just entered.
    void UpdateState(T& controller) {
        DoActions(controller);
        CheckTransitions(controller);
    }
    void OnBegin(T& controller) {
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (Action<T>* a = actions[i]) a->OnBegin(controller);
    }
    void OnExit(T& controller) {
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (Action<T>* a = actions[i]) a->OnExit(controller);
    }

    // Concrete states inherit these fields: `static void Describe(TypeBuilder<S>& t) {
    // State::Describe(t); t.Entry(...); }`.
    template <class Self>
    static void Describe(Platform::TypeBuilder<Self>& t) {
        t.template Field<std::vector<Action<T>*>>("actions", &State::actions);
        t.template Field<std::vector<Transition<T>>>("transitions", &State::transitions);
        t.template Field<Color4>("gizmosColor", &State::gizmosColor);
    }

protected:
    State() = default;

private:
    void DoActions(T& controller) {
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (Action<T>* a = actions[i]) a->Act(controller);
    }
    void CheckTransitions(T& controller) {
        // By index, read afresh each turn. A transition without a decision (only possible in
        // code; content is refused) is skipped.
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const Transition<T> transition = transitions[i];
            if (!transition.decision) continue;
            const bool decided = transition.decision->Decide(controller);
            controller.TransitionToState(decided ? transition.succeedState : transition.failState);
        }
    }
};

}  // namespace Quillway::PluggableAI
