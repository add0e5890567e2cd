#pragma once
#include "input/i_improved_touchpad.h"
#include "platform/content/reflect.h"
#include "platform/ui/touch_pad.h"

namespace Quillway::Input {

// The one touch pad of a level, over the play area. Besides the platform pad's per-frame drag
// values it tells whether a finger holds it, from the press on the pad until that pointer's
// release. Only the two pointer notifications change the flag: a pad deactivated while held
// (the level hides it when the boss dies) keeps reporting a hold.
class ImprovedTouchpad : public Platform::TouchPad, public IImprovedTouchpad {
public:
    Vec2 PointerDelta() const override { return AxisValues(); }
    bool PointerHolding() const override { return _pointerHolding; }
    Platform::Event<>& PointerDown() override { return _pointerDown; }
    Platform::Event<>& PointerUp() override { return _pointerUp; }

    void OnPointerDown(const Platform::PointerEvent& eventData) override;
    void OnPointerUp(const Platform::PointerEvent& eventData) override;

    static void Describe(Platform::TypeBuilder<ImprovedTouchpad>& t) { t.Base<Platform::TouchPad>(); }

private:
    bool _pointerHolding = false;
    Platform::Event<> _pointerDown;
    Platform::Event<> _pointerUp;
};

}  // namespace Quillway::Input
