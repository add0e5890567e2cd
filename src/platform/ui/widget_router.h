#pragma once
#include <vector>
#include "platform/core/ref.h"
#include "platform/core/scene_module.h"
#include "platform/input/pointer_event.h"
#include "platform/math/vec2.h"

namespace Quillway::Platform {

class Behaviour;
class Canvas;

class SceneObject;

// Routes the pointer to the widgets of a scene's overlays, in the input phase of each frame.
//
// A press goes to the topmost active widget under the pointer that has a willing PointerTarget
// (the last in draw order of the last canvas); every behaviour of that object gets OnPointerDown.
// While the pointer is held and moves, the same object gets OnDrag; on release it gets
// OnPointerUp, wherever the pointer is then. Objects that are inactive at that moment get
// nothing. After routing, every touch pad refreshes its axes.
//
// Made for every scene once an InputDriver exists (registered with the driver below).
class WidgetRouter : public SceneModule {
public:
    explicit WidgetRouter(Scene& scene);

    void RouteInput(Scene& scene) override;

    // The topmost object under a screen point that wants the pointer, or nullptr.
    SceneObject* HitTest(Vec2 screenPixels) const;
    // The object that received the press being held, while it lives.
    SceneObject* PressedObject() const { return pressed_.Get(); }

private:
    enum class Hook { Down, Up, Drag };
    void Deliver(SceneObject& target, Hook hook, const PointerEvent& e);
    std::vector<Behaviour*> Snapshot(const SceneObject& o);

    Scene* scene_;
    Ref<SceneObject> pressed_;
    std::vector<Behaviour*> spare_;          // the snapshot buffer between deliveries
    mutable std::vector<Canvas*> canvases_;  // the hit test's, kept for its capacity
};

}  // namespace Quillway::Platform
