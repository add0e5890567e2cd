/*
 * Turns a routed press and release into a click, and a click into calls by name on other objects.
 * RoutedPress arms the button, and RoutedRelease disarms it and clicks when the pointer is still
 * over it. Click runs the bindings in order and then raises Clicked. Call looks up its target and
 * method at click time, so a binding that can't be resolved is logged and the remaining ones still
 * run.
 */
#include "platform/ui/button.h"

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Button, "Platform.Button");
QW_REGISTER_RECORD(ButtonCall, "Platform.ButtonCall");

void Button::RoutedPress(const PointerEvent&) { pressed_ = interactable; }

void Button::RoutedRelease(const PointerEvent&, bool over) {
    bool wasPressed = pressed_;
    // Cleared before Click runs, so the called methods already read Pressed() as false. A release
    // elsewhere disarms too.
    pressed_ = false;
    if (wasPressed && over) Click();
}

void Button::Click() {
    // Tested again here because a button switched off while held is still armed.
    if (!interactable) return;
    if (!clickSound.empty()) Audio::Play(clickSound);
    // Copy: an operation may change the bindings or destroy this button's object.
    std::vector<ButtonCall> calls = onClick;
    for (const ButtonCall& call : calls) Call(call);
    Clicked.Raise();
}

void Button::Call(const ButtonCall& call) {
    const std::string who = "Button '" + Object().Name() + "'";
    SceneObject* target = call.target.Get();
    if (!target) {
        Log::Error(who + ": the target of '" + call.method +
                   "' is missing or destroyed; set onClick target to a live object");
        return;
    }
    const TypeRegistry& registry = TypeRegistry::Get();
    // Snapshot: a called method may add components.
    std::vector<Behaviour*> comps;
    for (auto& c : target->Components()) comps.push_back(c.get());
    bool typeFound = false;
    for (Behaviour* b : comps) {
        if (!call.component.empty()) {
            if (registry.NameOf(*b) != call.component) continue;
            typeFound = true;
        }
        // The search goes on until one component accepts the method, so with two components of the
        // named type the second is tried when the first refuses.
        if (registry.CallMethod(*b, call.method)) return;
    }
    if (!call.component.empty() && !typeFound)
        Log::Error(who + ": object '" + target->Name() + "' has no component " + call.component);
    else
        Log::Error(who + ": no registered method '" + call.method + "' on " +
                   (call.component.empty() ? "any component of '" + target->Name() + "'" : call.component) +
                   "; register it with TypeBuilder::Method");
}

}  // namespace Quillway::Platform
