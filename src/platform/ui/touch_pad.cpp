/*
 * Turns the movement of a held pointer into two axis values. RoutedPress records the starting
 * point, then each RefreshAxes measures the step from the last point, stores it and publishes it.
 */
#include "platform/ui/touch_pad.h"

#include "platform/input/input_driver.h"
#include "platform/input/pointer_event.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(TouchPad, "Platform.TouchPad");

void TouchPad::RoutedPress(const PointerEvent& e) {
    tracking_ = true;
    // Without this the first step would be measured from where the previous drag ended.
    last_ = e.position;
}

void TouchPad::RoutedRelease(const PointerEvent&, bool) { tracking_ = false; }

void TouchPad::RefreshAxes(InputDriver& input, int screenWidth, int screenHeight) {
    axes_ = Moved(input, screenWidth, screenHeight);
    // Added in every frame, zero or not: the axes' entries exist from the first frame, so the
    // first drag adds none.
    if (!horizontalAxisName.empty()) input.AddVirtualAxis(horizontalAxisName, axes_.x);
    if (!verticalAxisName.empty()) input.AddVirtualAxis(verticalAxisName, axes_.y);
}

Vec2 TouchPad::Moved(InputDriver& input, int screenWidth, int screenHeight) {
    // Also ends a drag whose release never reached this pad.
    if (!IsActiveAndEnabled() || !input.PointerHeld()) {
        tracking_ = false;
        return {};
    }
    if (!tracking_) return {};
    Vec2 now = input.PointerPosition();
    Vec2 moved = now - last_;
    last_ = now;
    int sum = screenWidth + screenHeight;
    if (sum <= 0) return {};
    // On a 1080 x 1920 screen the sum is 3000, so at sensitivity 1 a 30-pixel step gives 1.
    float k = 100.0f / static_cast<float>(sum) * sensitivity;
    return {moved.x * k * (invertX ? -1.0f : 1.0f), moved.y * k * (invertY ? -1.0f : 1.0f)};
}

}  // namespace Quillway::Platform
