#pragma once
#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_target.h"

namespace Quillway::Platform {

// One operation a button calls when clicked: a method registered with TypeBuilder::Method on a
// behaviour of the target object. `component` is the behaviour's registered type name
// ("CanvasControl"); when empty, the first behaviour of the object offering the method is used.
struct ButtonCall {
    Ref<SceneObject> target;
    std::string component;
    std::string method;

    static void Describe(TypeBuilder<ButtonCall>& t) {
        t.Field("target", &ButtonCall::target)
            .Field("component", &ButtonCall::component)
            .Field("method", &ButtonCall::method);
    }
};

// A widget that is clicked by a press on it followed by a release over it. A click calls the
// authored `onClick` operations in order, then raises `Clicked` for code. A click sounds
// `clickSound` (a sound of content/sounds; empty: silent).
class Button : public Behaviour, public PointerTarget {
public:
    bool interactable = true;
    std::vector<ButtonCall> onClick;
    std::string clickSound = "ButtonTap";
    Event<> Clicked;

    // Clicks as if tapped (for code and tests); does nothing while not interactable.
    void Click();
    bool Pressed() const { return pressed_; }

    bool WantsPointer() const override { return IsActiveAndEnabled(); }
    void RoutedPress(const PointerEvent&) override;
    void RoutedRelease(const PointerEvent&, bool over) override;

    static void Describe(TypeBuilder<Button>& t) {
        t.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
        t.Field("clickSound", &Button::clickSound);
        t.Method("Click", &Button::Click);
    }

private:
    void Call(const ButtonCall& call);
    bool pressed_ = false;
};

}  // namespace Quillway::Platform
