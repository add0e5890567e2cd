#pragma once
#include "platform/content/reflect.h"
#include "platform/content/texture.h"
#include "platform/core/behaviour.h"
#include "platform/math/color4.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/rect.h"

namespace Quillway::Platform {

// How much of an image is drawn when it is partly filled.
enum class FillMethod {
    None = 0,        // always whole; fillAmount is ignored
    Horizontal = 1,  // from the left edge (origin 0) or the right edge (origin 1)
    Vertical = 2,    // from the bottom edge (origin 0) or the top edge (origin 1)
    Radial360 = 3,   // a pie from the origin direction: 0 bottom, 1 right, 2 top, 3 left
};

// A coloured rectangle of the overlay, optionally showing a picture, optionally partly filled
// (progress bars). Drawn in its object's widget rectangle; the picture is tinted by `color`.
class Image : public Behaviour, public PointerTarget {
public:
    Color4 color{1, 1, 1, 1};
    const Texture* picture = nullptr;  // none: a plain coloured rectangle
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;  // radial fills only
    bool raycastTarget = true;  // catches the pointer, hiding widgets underneath from it
    // Round corners of this radius in reference pixels (0: square; half the shorter side or more:
    // a pill), drawn with a crisp antialiased edge at any size. Radial fills stay square.
    float cornerRadius = 0;

    void SetFillAmount(float amount);
    float FillAmount() const { return fillAmount; }

    // The part of `rect` that is drawn, for the linear fill methods (the whole rect otherwise).
    Rect FilledRect(const Rect& rect) const;
    // For radial fills: the start direction in degrees counter-clockwise from +x, and the signed
    // sweep (negative when clockwise).
    float RadialStartDegrees() const;
    float RadialSweepDegrees() const;

    bool WantsPointer() const override { return raycastTarget && IsActiveAndEnabled(); }

    static void Describe(TypeBuilder<Image>& t) {
        t.Field("color", &Image::color).Field("fillMethod", &Image::fillMethod).Field("fillAmount", &Image::fillAmount);
        t.Field("fillOrigin", &Image::fillOrigin).Field("fillClockwise", &Image::fillClockwise);
        t.Field("raycastTarget", &Image::raycastTarget).Field("picture", &Image::picture);
        t.Field("cornerRadius", &Image::cornerRadius);
    }
};

}  // namespace Quillway::Platform
