#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/image.h"
#include "platform/ui/touch_pad.h"
#include "ui_fixture.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::UiFixture;

namespace {

// A pad over the whole reference screen.
struct Pad : UiFixture {
    TouchPad& pad;
    Pad() : pad(Box("pad", 0, 0, 540, 960).AddComponent<TouchPad>()) {}
    Vec2 Step() {
        t.Frame();
        return pad.AxisValues();
    }
};

void ExpectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
}

}  // namespace

TEST(TouchPad, AxesAreTheFramesMovementScaledByScreenSizeOnlyWhileItsPointerIsHeld) {
    Pad p;
    const float k = 100.0f / (540 + 960);
    p.input.Press({100, 100});
    ExpectNear(p.Step(), {0, 0});  // the press itself
    p.input.MoveTo({130, 90});
    ExpectNear(p.Step(), {30 * k, -10 * k});
    ExpectNear(p.Step(), {0, 0});  // resting finger
    p.input.MoveTo({130, 90});
    ExpectNear(p.Step(), {0, 0});
    p.input.MoveTo({100, 150});
    ExpectNear(p.Step(), {-30 * k, 60 * k});
    p.input.Release();
    ExpectNear(p.Step(), {0, 0});
    p.input.MoveTo({300, 300});  // hovering mouse: not held
    ExpectNear(p.Step(), {0, 0});
    EXPECT_FLOAT_EQ(p.input.GetAxis("Horizontal"), 0);
}

TEST(TouchPad, SensitivityInvertAndScreenSize) {
    struct Case {
        float sensitivity;
        bool invertX, invertY;
        int width, height;
    };
    const Case cases[] = {{1, false, false, 540, 960},
                          {2.5f, false, false, 540, 960},
                          {1, true, false, 540, 960},
                          {0.5f, false, true, 540, 960},
                          {1, true, true, 1080, 1920}};
    for (const Case& c : cases) {
        Pad p;
        p.t.engine().SetScreenSize(c.width, c.height);
        p.pad.sensitivity = c.sensitivity;
        p.pad.invertX = c.invertX;
        p.pad.invertY = c.invertY;
        p.input.Press({50, 50});
        p.Step();
        p.input.MoveTo({70, 45});
        Vec2 got = p.Step();
        float k = 100.0f / static_cast<float>(c.width + c.height) * c.sensitivity;
        SCOPED_TRACE(testing::Message() << "sensitivity " << c.sensitivity << " invert " << c.invertX << c.invertY
                                        << " screen " << c.width << "x" << c.height);
        ExpectNear(got, {20 * k * (c.invertX ? -1 : 1), -5 * k * (c.invertY ? -1 : 1)});
        // Published as the named axes for code that reads them by name (which read -1..1).
        EXPECT_NEAR(p.input.GetAxis("Horizontal"), std::clamp(got.x, -1.0f, 1.0f), 1e-6f);
        EXPECT_NEAR(p.input.GetAxis("Vertical"), std::clamp(got.y, -1.0f, 1.0f), 1e-6f);
    }
}

TEST(TouchPad, ZeroWhenThePressLandedElsewhereOrThePadIsInactive) {
    Pad p;
    // A button-like image above the pad catches the press: the pad never tracks it.
    p.Box("cover", 0, 0, 100, 100).AddComponent<Image>();
    p.input.Press({50, 50});
    p.Step();
    p.input.MoveTo({300, 300});  // now over the pad, still held
    ExpectNear(p.Step(), {0, 0});
    EXPECT_FALSE(p.pad.Tracking());
    p.input.Release();
    p.Step();

    p.input.Press({300, 300});
    p.Step();
    p.pad.Object().SetActive(false);
    p.input.MoveTo({320, 300});
    ExpectNear(p.Step(), {0, 0});
    p.pad.Object().SetActive(true);  // still held, but the pad forgot the pointer
    p.input.MoveTo({340, 300});
    ExpectNear(p.Step(), {0, 0});
}

namespace {
// A game-side pad that hooks the press without calling the base: tracking must not depend on it.
class HoldingPad : public TouchPad {
public:
    bool holding = false;
    void OnPointerDown(const PointerEvent&) override { holding = true; }
    void OnPointerUp(const PointerEvent&) override { holding = false; }
};
}  // namespace

TEST(TouchPad, SubclassHooksDoNotBreakTracking) {
    UiFixture f;
    auto& pad = f.Box("pad", 0, 0, 540, 960).AddComponent<HoldingPad>();
    f.input.Press({10, 10});
    f.t.Frame();
    EXPECT_TRUE(pad.holding);
    f.input.MoveTo({20, 10});
    f.t.Frame();
    EXPECT_GT(pad.AxisValues().x, 0);
    f.input.Release();
    f.t.Frame();
    EXPECT_FALSE(pad.holding);
}
