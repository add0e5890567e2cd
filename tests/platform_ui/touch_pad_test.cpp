#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// While one finger draws (or holds still) on the pad, a second finger touching, moving and
// lifting, and the mouse a browser may make of its tap, neither move the pointer nor lift it: the
// pad hears one press and one release, both the first finger's, and its axes follow that finger.
TEST(TouchPad, ASecondFingerNeitherMovesNorLiftsThePointer) {
    struct Case {
        const char* name;
        bool drawing;    // the first finger moves 5 px every frame
        bool sameFrame;  // the second finger's down and up reach one frame
        bool mouseToo;   // a mouse press and release at the second finger
    } cases[] = {
        {"while drawing", true, false, false},
        {"while drawing, a quick tap", true, true, false},
        {"while drawing, with its mouse", true, false, true},
        {"while holding", false, false, false},
        {"while holding, a quick tap", false, true, false},
        {"while holding, with its mouse", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture f;
        std::vector<std::string> log;
        SceneObject& o = f.Box("pad", 0, 0, 540, 960);
        TouchPad& pad = o.AddComponent<TouchPad>();
        o.AddComponent<Testing::PointerProbe>(&log);
        const float k = 100.0f / (540 + 960);
        Vec2 first{100, 100};
        const Vec2 second{400, 600};
        f.input.HandleTouch(PointerAction::Down, 1, first);
        f.t.Frame();
        for (int frame = 0; frame < 6; ++frame) {
            if (c.drawing) {
                first.x += 5;
                f.input.HandleTouch(PointerAction::Move, 1, first);
            }
            if (frame == 1) f.input.HandleTouch(PointerAction::Down, 2, second);
            if (frame == 1 && c.mouseToo) f.input.HandleMouse(PointerAction::Down, second);
            if (frame == 2 || (frame == 1 && c.sameFrame))
                f.input.HandleTouch(PointerAction::Move, 2, second + Vec2{30, 0});
            if (frame == 3 || (frame == 1 && c.sameFrame)) f.input.HandleTouch(PointerAction::Up, 2, second);
            if (frame == 3 && c.mouseToo) f.input.HandleMouse(PointerAction::Up, second);
            f.t.Frame();
            EXPECT_TRUE(f.input.PointerHeld()) << frame;
            EXPECT_EQ(f.input.PointerPosition(), first) << frame;
            ExpectNear(pad.AxisValues(), {c.drawing ? 5 * k : 0, 0});
        }
        f.input.HandleTouch(PointerAction::Up, 1, first);
        f.t.Frames(2);
        EXPECT_FALSE(f.input.PointerHeld());
        EXPECT_EQ(std::count(log.begin(), log.end(), "pad.Down"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "pad.Up"), 1);
        EXPECT_EQ(log.back(), "pad.Up");
    }
}
