/*
 * Feeds pointer and key input to the input driver and checks what it reports after each frame.
 * Pointer calls only queue events; a frame then applies one of them and sets the held state, the
 * down and up edges, the position and the delta. The tests therefore make their calls first, step
 * the engine and read the result, both for the direct finger calls and for the window's mouse,
 * touch and key handlers.
 */
#include <gtest/gtest.h>

#include "platform/input/input_driver.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

TEST(InputDriver, QueuedEventsApplyOnePerFrameWithEdges) {
    Testing::TestEngine t;
    t.NewScene();
    auto& in = t.engine().Service<InputDriver>();
    in.Press({10, 20});
    in.MoveTo({15, 20});
    in.Release();
    EXPECT_FALSE(in.PointerHeld());  // nothing before the frame
    t.Frame();
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_TRUE(in.PointerDownThisFrame());
    EXPECT_EQ(in.PointerPosition(), (Vec2{10, 20}));
    t.Frame();
    EXPECT_FALSE(in.PointerDownThisFrame());
    // The delta is the change since the previous frame: 15 - 10 = 5 across, nothing up or down.
    EXPECT_EQ(in.PointerDelta(), (Vec2{5, 0}));
    t.Frame();
    EXPECT_TRUE(in.PointerUpThisFrame());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_EQ(in.PointerPosition(), (Vec2{15, 20}));  // released where the pointer was
    // A frame with an empty queue must still clear the up edge and the delta.
    t.Frame();
    EXPECT_FALSE(in.PointerUpThisFrame());
    EXPECT_EQ(in.PointerDelta(), (Vec2{0, 0}));
}

TEST(InputDriver, WindowFeedFollowsTheFirstFingerAndMergesMotion) {
    Testing::TestEngine t;
    t.NewScene();
    auto& in = t.engine().Service<InputDriver>();
    // Of these eight calls only finger 7 counts, and its two moves become one: down at (100, 100),
    // move to (120, 100), up at (125, 100). That is why three frames empty the queue.
    in.HandleTouch(PointerAction::Down, 7, {100, 100});
    in.HandleTouch(PointerAction::Down, 8, {400, 400});  // a second finger is ignored
    in.HandleMouse(PointerAction::Move, {0, 0});         // so is the mouse while a finger holds
    in.HandleTouch(PointerAction::Move, 8, {410, 400});
    in.HandleTouch(PointerAction::Move, 7, {110, 100});
    in.HandleTouch(PointerAction::Move, 7, {120, 100});  // merged with the previous motion
    in.HandleTouch(PointerAction::Up, 8, {410, 400});
    in.HandleTouch(PointerAction::Up, 7, {125, 100});
    t.Frame();
    EXPECT_EQ(in.PointerPosition(), (Vec2{100, 100}));
    t.Frame();
    EXPECT_EQ(in.PointerPosition(), (Vec2{120, 100}));
    EXPECT_TRUE(in.PointerHeld());
    t.Frame();
    EXPECT_TRUE(in.PointerUpThisFrame());
    EXPECT_EQ(in.PointerPosition(), (Vec2{125, 100}));
    EXPECT_FALSE(in.HasPendingEvents());

    in.HandleMouse(PointerAction::Down, {5, 5}, 0);
    in.HandleFocusLost();  // a lost release is made up for
    // One frame applies the press, the next the made-up release.
    t.Frames(2);
    EXPECT_FALSE(in.PointerHeld());
}

TEST(InputDriver, KeyboardAxesAndTestOverrides) {
    Testing::TestEngine t;
    t.NewScene();
    auto& in = t.engine().Service<InputDriver>();
    in.HandleKey(Key::Right, true);
    in.HandleKey(Key::W, true);
    in.HandleKey(Key::S, true);
    t.Frame();
    EXPECT_EQ(in.GetAxis("Horizontal"), 1);
    EXPECT_EQ(in.GetAxis("Vertical"), 0);  // both ways at once cancel
    // A now pulls left with Right let go, while W, still down from before, has no S against it.
    in.HandleKey(Key::A, true);
    in.HandleKey(Key::Right, false);
    in.HandleKey(Key::S, false);
    t.Frame();
    EXPECT_EQ(in.GetAxis("Horizontal"), -1);
    EXPECT_EQ(in.GetAxis("Vertical"), 1);
    // The override replaces the value at once, with no frame in between, and clearing it brings
    // back the -1 from the held key.
    in.SetAxisForTest("Horizontal", 0.25f);
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.25f);
    in.ClearAxisForTest("Horizontal");
    EXPECT_EQ(in.GetAxis("Horizontal"), -1);
    EXPECT_EQ(in.GetAxis("Unknown"), 0);
}
