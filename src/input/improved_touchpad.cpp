/*
 * Turns the pad's press and release into a hold flag and two events; the flag changes first, so a
 * listener that asks PointerHolding during the event reads the new state.
 */
#include "input/improved_touchpad.h"

namespace Quillway::Input {

QW_REGISTER_BEHAVIOUR(ImprovedTouchpad, "Quillway.Input.ImprovedTouchpad");

void ImprovedTouchpad::OnPointerDown(const Platform::PointerEvent&) {
    _pointerHolding = true;
    _pointerDown.Raise();
}

void ImprovedTouchpad::OnPointerUp(const Platform::PointerEvent&) {
    _pointerHolding = false;
    _pointerUp.Raise();
}

}  // namespace Quillway::Input
