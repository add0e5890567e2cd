/*
 * Works out which part of an image is drawn from its fill settings: FilledRect for the linear
 * methods, a start angle and signed sweep for the radial one.
 */
#include "platform/ui/image.h"

#include <algorithm>

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Image, "Platform.Image");

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

Rect Image::FilledRect(const Rect& rect) const {
    // Clamped again because fillAmount is public and can be set without SetFillAmount.
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    Rect r = rect;
    if (fillMethod == FillMethod::Horizontal) {
        // With x from 100 to 300 and a fill of 0.25, origin 1 keeps 250 to 300; any other origin
        // keeps 100 to 150.
        if (fillOrigin == 1)
            r.min.x = rect.max.x - rect.Width() * f;
        else
            r.max.x = rect.min.x + rect.Width() * f;
    } else if (fillMethod == FillMethod::Vertical) {
        if (fillOrigin == 1)
            r.min.y = rect.max.y - rect.Height() * f;
        else
            r.max.y = rect.min.y + rect.Height() * f;
    }
    return r;
}

float Image::RadialStartDegrees() const {
    static constexpr float kByOrigin[4] = {270, 0, 90, 180};
    return kByOrigin[std::clamp(fillOrigin, 0, 3)];
}

float Image::RadialSweepDegrees() const {
    float sweep = 360.0f * std::clamp(fillAmount, 0.0f, 1.0f);
    // A clockwise quarter from the top starts at 90 and sweeps -90, ending at the right.
    return fillClockwise ? -sweep : sweep;
}

}  // namespace Quillway::Platform
