#pragma once
#include <string>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/vec2.h"
#include "platform/ui/pointer_target.h"

namespace Quillway::Platform {

class InputDriver;

// An on-screen pad that turns a drag into two axis values, refreshed once per frame in the input
// phase (so every reader in a frame sees the same values). Both are 0 unless the pointer that
// pressed this pad is still held; then each is the pointer's movement since the previous frame in
// screen pixels * 100 / (screen width + screen height) * sensitivity, negated when inverted. A
// drag thus gives a small value independent of the screen's resolution in each frame in which the
// finger moves, and 0 in a frame in which it rests.
//
// The rectangle is the object's widget. While active, the values are also published as the named
// axes `horizontalAxisName` and `verticalAxisName` of the InputDriver (empty name: not published).
// An inactive pad reads 0 and forgets the pointer.
class TouchPad : public Behaviour, public PointerTarget {
public:
    float sensitivity = 1;
    bool invertX = false;
    bool invertY = false;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    Vec2 AxisValues() const { return axes_; }
    bool Tracking() const { return tracking_; }

    bool WantsPointer() const override { return IsActiveAndEnabled(); }
    // Final: subclasses hook OnPointerDown / OnPointerUp instead and need not call the base.
    void RoutedPress(const PointerEvent& e) final;
    void RoutedRelease(const PointerEvent& e, bool over) final;

    // Called by the widget router once per frame, after the frame's pointer event was routed.
    void RefreshAxes(InputDriver& input, int screenWidth, int screenHeight);

    static void Describe(TypeBuilder<TouchPad>& t) {
        t.Field("sensitivity", &TouchPad::sensitivity)
            .Field("invertX", &TouchPad::invertX)
            .Field("invertY", &TouchPad::invertY);
        t.Field("horizontalAxisName", &TouchPad::horizontalAxisName)
            .Field("verticalAxisName", &TouchPad::verticalAxisName);
    }

private:
    Vec2 Moved(InputDriver& input, int screenWidth, int screenHeight);

    bool tracking_ = false;
    Vec2 last_;
    Vec2 axes_;
};

}  // namespace Quillway::Platform
