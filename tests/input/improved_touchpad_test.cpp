/*
 * Checks the hold state, press and release events and movement delta of a touch pad driven by
 * simulated input. A test queues a press, move or release and runs a frame to deliver it, then
 * reads the pad through its interface. The fixture's subscribers also record the hold state at the
 * moment of each event.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input/improved_touchpad.h"
#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Input::IImprovedTouchpad;
using Quillway::Input::ImprovedTouchpad;

namespace {

// A pad over the lower half of the reference screen, seen only through its interface.
struct PadFixture {
    Testing::TestEngine t;
    Scene& scene = t.NewScene("Pad");
    InputDriver& input = t.engine().Service<InputDriver>();
    ImprovedTouchpad* concrete = nullptr;
    IImprovedTouchpad* pad = nullptr;
    // Each entry is the value of PointerHolding() read inside the callback, so the length gives
    // the number of events and the content shows whether the state had already changed.
    std::vector<bool> seenOnDown, seenOnUp;

    PadFixture() {
        auto& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        auto& o = scene.CreateObject("Touchpad", &canvas.GetTransform());
        // The pad covers heights 0 to 480, so a press at 100 lands on it and one at 800 does not.
        o.AddComponent<Widget>().Place({0, 0}, {0, 0}, {540, 480});
        concrete = &o.AddComponent<ImprovedTouchpad>();
        pad = concrete;
        pad->PointerDown().Subscribe(this, 0, [this] { seenOnDown.push_back(pad->PointerHolding()); });
        pad->PointerUp().Subscribe(this, 0, [this] { seenOnUp.push_back(pad->PointerHolding()); });
        t.Frame();
    }
};

}  // namespace

TEST(ImprovedTouchpad, HoldingIsTrueFromPressToReleaseAsTheSubscribersSeeIt) {
    PadFixture f;
    EXPECT_FALSE(f.pad->PointerHolding());
    f.input.Press({100, 100});
    f.t.Frame();
    EXPECT_TRUE(f.pad->PointerHolding());
    // A single true means one event, raised after the hold was set. The release below mirrors this
    // with a single false.
    EXPECT_EQ(f.seenOnDown, std::vector<bool>{true});
    // The release counts wherever the finger is by then, even above the pad.
    f.input.MoveTo({100, 900});
    f.t.Frame();
    EXPECT_TRUE(f.pad->PointerHolding());
    f.input.Release();
    f.t.Frame();
    EXPECT_FALSE(f.pad->PointerHolding());
    EXPECT_EQ(f.seenOnUp, std::vector<bool>{false});
}

TEST(ImprovedTouchpad, APressOutsideThePadIsNotAHold) {
    PadFixture f;
    f.input.Press({100, 800});
    f.t.Frame();
    // Moving a finger that was pressed outside must not produce a delta either.
    f.input.MoveTo({140, 820});
    f.t.Frame();
    EXPECT_FALSE(f.pad->PointerHolding());
    EXPECT_TRUE(f.seenOnDown.empty());
    EXPECT_EQ(f.pad->PointerDelta(), (Vec2{0, 0}));
    f.input.Release();
    f.t.Frame();
    EXPECT_TRUE(f.seenOnUp.empty());
}

TEST(ImprovedTouchpad, DeltaIsNonZeroOnlyInFramesInWhichTheFingerMoved) {
    PadFixture f;
    // The delta is scaled by 100 over width plus height, here 100 / 1500. A move of (60, 30)
    // therefore gives (4, 2).
    const float k = 100.0f / (540 + 960);
    f.input.Press({100, 100});
    f.t.Frame();
    EXPECT_EQ(f.pad->PointerDelta(), (Vec2{0, 0}));
    f.input.MoveTo({160, 130});
    f.t.Frame();
    EXPECT_NEAR(f.pad->PointerDelta().x, 60 * k, 1e-5f);
    EXPECT_NEAR(f.pad->PointerDelta().y, 30 * k, 1e-5f);
    // The delta belongs to one frame, so it returns to zero although the hold goes on.
    f.t.Frame();  // resting finger
    EXPECT_EQ(f.pad->PointerDelta(), (Vec2{0, 0}));
    EXPECT_TRUE(f.pad->PointerHolding());
}

TEST(ImprovedTouchpad, DeactivatingThePadWhileHeldKeepsTheHold) {
    PadFixture f;
    f.input.Press({100, 100});
    f.t.Frame();
    // An inactive pad does not receive the release, so the hold stays true and no release event is
    // raised.
    f.concrete->Object().SetActive(false);
    f.input.Release();
    f.t.Frame();
    EXPECT_TRUE(f.pad->PointerHolding());
    EXPECT_TRUE(f.seenOnUp.empty());
}
