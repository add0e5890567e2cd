/*
 * Carries the input driver's pointer state to scene objects. RouteInput handles a press, a release
 * or a drag, whichever applies first, and then lets the touch pads update. HitTest picks the
 * target of a press, and pressed_ remembers it so that later drags and the release need no new
 * search for a receiver. Deliver runs the hooks over a snapshot whose buffer is borrowed from
 * spare_ and handed back afterwards.
 */
#include "platform/ui/widget_router.h"

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/touch_pad.h"

namespace Quillway::Platform {

WidgetRouter::WidgetRouter(Scene& scene) : scene_(&scene) {}

namespace {
// Exists for its initialiser, which registers the router during static initialisation; nothing
// reads the value.
[[maybe_unused]] const bool kRouterRegistered =
    InputDriver::AddRouter([](Scene& scene) { scene.Module<WidgetRouter>(); });

bool WantsPointer(const SceneObject& o) {
    // One willing component is enough to make the whole object a target.
    for (auto& c : o.Components())
        if (auto* t = dynamic_cast<const PointerTarget*>(c.get()); t && t->WantsPointer()) return true;
    return false;
}

}  // namespace

// A hook may add or remove components; the snapshot keeps the walk stable. Its buffer is taken
// from the router for the walk, so a nested delivery (a hook that routes again) gets its own.
std::vector<Behaviour*> WidgetRouter::Snapshot(const SceneObject& o) {
    // Taking the buffer leaves spare_ without it until the walk ends; clear() drops old pointers
    // but keeps the capacity.
    std::vector<Behaviour*> out = std::move(spare_);
    out.clear();
    for (auto& c : o.Components()) out.push_back(c.get());
    return out;
}

SceneObject* WidgetRouter::HitTest(Vec2 px) const {
    SceneObject* hit = nullptr;
    // Later canvases and later widgets are drawn on top: the last match wins.
    Canvas::InDrawOrder(*scene_, canvases_);
    for (Canvas* c : canvases_)
        c->Walk([&](SceneObject& o, const Widget::Layout& l) {
            if (l.rect.Contains(px) && WantsPointer(o)) hit = &o;
        });
    return hit;
}

void WidgetRouter::Deliver(SceneObject& target, Hook hook, const PointerEvent& e) {
    Ref<SceneObject> alive(&target);
    std::vector<Behaviour*> behaviours = Snapshot(target);
    for (Behaviour* b : behaviours) {
        // A hook may deactivate or destroy the object; the rest of it then hears nothing.
        if (!alive || target.IsDestroyed() || !target.ActiveInHierarchy()) break;
        switch (hook) {
            case Hook::Down:
                // The target's own press handling comes before its OnPointerDown.
                if (auto* t = dynamic_cast<PointerTarget*>(b)) t->RoutedPress(e);
                b->OnPointerDown(e);
                break;
            case Hook::Up: b->OnPointerUp(e); break;
            case Hook::Drag: b->OnDrag(e); break;
        }
    }
    spare_ = std::move(behaviours);
}

void WidgetRouter::RouteInput(Scene& scene) {
    if (!Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    InputDriver* input = engine.FindService<InputDriver>();
    if (!input) return;

    PointerEvent e{input->PointerPosition(), input->PointerDelta(), input->PointerPressPosition(),
                   input->PointerButton()};
    if (input->PointerDownThisFrame()) {
        // The motion that brought the pointer here is not part of the press.
        e.delta = {};
        SceneObject* target = HitTest(e.position);
        // Set before delivery, so hooks already see the new PressedObject(); a press over nothing
        // clears it.
        pressed_ = target;
        if (target) Deliver(*target, Hook::Down, e);
    } else if (input->PointerUpThisFrame()) {
        SceneObject* target = pressed_.Get();
        // Cleared before the hooks run, and also when the target has become inactive.
        pressed_ = nullptr;
        if (target && !target->IsDestroyed() && target->ActiveInHierarchy()) {
            Deliver(*target, Hook::Up, e);
            // Tested after the OnPointerUp hooks, so layout changes they make count.
            bool over = HitTest(e.position) == target;
            Ref<SceneObject> alive(target);
            std::vector<Behaviour*> behaviours = Snapshot(*target);
            // A second pass: RoutedRelease starts once the OnPointerUp round is over.
            for (Behaviour* b : behaviours) {
                if (!alive || target->IsDestroyed() || !target->ActiveInHierarchy()) break;
                if (auto* t = dynamic_cast<PointerTarget*>(b)) t->RoutedRelease(e, over);
            }
            spare_ = std::move(behaviours);
        }
    } else if (input->PointerHeld() && !(e.delta == Vec2{})) {
        // No hit test here: a drag stays with the pressed object even outside its rectangle.
        SceneObject* target = pressed_.Get();
        if (target && !target->IsDestroyed() && target->ActiveInHierarchy()) Deliver(*target, Hook::Drag, e);
    }

    scene.ForEach<TouchPad>(
        true, [&](TouchPad* pad) { pad->RefreshAxes(*input, engine.ScreenWidth(), engine.ScreenHeight()); });
}

}  // namespace Quillway::Platform
