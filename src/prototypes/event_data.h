#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/input/pointer_event.h"
#include "platform/math/vec2.h"

namespace Quillway::Platform {
template <class T>
class TypeBuilder;
}  // namespace Quillway::Platform

// A drag reader from the prototype, on a widget of the screen overlay: presses and drags on the
// widget leave their drag delta (scaled by `Speed`) and its direction for whoever holds
// `McThis`. A value stays readable until the first per-frame step that finds it unchanged, which
// clears it; so when the drags stop, or repeat the same delta, the reader goes back to (0, 0).
class EventData : public Quillway::Platform::Behaviour {
public:
    Quillway::Vec2 DataDelta;
    Quillway::Vec2 DataNormal;
    Quillway::Platform::PointerEvent Data{};
    float Speed = 0.2f;

    // The reader created last (while it lives).
    static EventData* McThis() { return _mcThis.Get(); }

    void Awake() override;
    void Update() override;
    void OnPointerDown(const Quillway::Platform::PointerEvent& e) override;
    void OnDrag(const Quillway::Platform::PointerEvent& e) override;

    static void Describe(Quillway::Platform::TypeBuilder<EventData>& t);

private:
    Quillway::Vec2 _last{0, 0};

    static inline Quillway::Platform::Ref<EventData> _mcThis;
};
