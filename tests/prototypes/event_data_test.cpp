/*
 * Checks how a pointer reader turns press and drag notifications into a scaled delta and a unit
 * direction, and when it drops both back to zero. The first test calls the handlers directly from
 * a table, running one frame after each step. The second sends a simulated finger through the
 * input driver and a canvas, so the events arrive by the normal UI route. In both, a notification
 * has to come before the frame whose result is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/widget.h"
#include "prototype_fixtures.h"
#include "prototypes/event_data.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Only the delta varies, so two calls with the same delta give identical events. The repeated-drag
// case relies on that.
PointerEvent Pointer(Vec2 delta) { return PointerEvent{{200, 300}, delta, {190, 290}, 0}; }

struct Reading {
    Vec2 delta;
    Vec2 normal;
};

}  // namespace

TEST(EventData, NotificationsStayReadableUntilAFrameFindsThemUnchanged) {
    enum class Kind { Press, Drag, None };
    // A step of kind None sends nothing and just runs a frame; its delta is not used.
    struct Step {
        Kind kind;
        Vec2 delta;
        Reading afterFrame;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // With Speed 0.2, a drag of (3, 4) reads (3, 4) x 0.2 = (0.6, 0.8). Its direction is (3, 4) /
    // 5, the same numbers, because length 5 x 0.2 happens to be 1. A press scales the direction
    // instead: (0.6, 0.8) x 0.2 = (0.12, 0.16). The drag of (0, -2) tells delta and direction
    // apart: -0.4 against -1.
    const Case cases[] = {
        {"a drag keeps the raw delta, then clears when the drags stop",
         {{Kind::Drag, {3, 4}, {{0.6f, 0.8f}, {0.6f, 0.8f}}},
          {Kind::None, {}, {{0, 0}, {0, 0}}},
          {Kind::None, {}, {{0, 0}, {0, 0}}}}},
        {"a press keeps the unit direction times the speed",
         {{Kind::Press, {3, 4}, {{0.12f, 0.16f}, {0.6f, 0.8f}}}, {Kind::None, {}, {{0, 0}, {0, 0}}}}},
        {"a press without motion has no direction", {{Kind::Press, {0, 0}, {{0, 0}, {0, 0}}}}},
        {"the same delta twice reads as no drag after the second frame",
         {{Kind::Drag, {3, 4}, {{0.6f, 0.8f}, {0.6f, 0.8f}}}, {Kind::Drag, {3, 4}, {{0, 0}, {0, 0}}}}},
        {"a changed delta stays readable",
         {{Kind::Drag, {3, 4}, {{0.6f, 0.8f}, {0.6f, 0.8f}}}, {Kind::Drag, {0, -2}, {{0, -0.4f}, {0, -1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine and reader for each case, so no event from the case before can make the
        // first one look unchanged.
        Testing::TestEngine t;
        Scene& scene = t.NewScene();
        auto& reader = scene.CreateObject("Pad").AddComponent<EventData>();
        Testing::Author(reader, {{"Speed", 0.2}});
        t.Frame();
        for (const Step& s : c.steps) {
            if (s.kind == Kind::Press) reader.OnPointerDown(Pointer(s.delta));
            if (s.kind == Kind::Drag) reader.OnDrag(Pointer(s.delta));
            if (s.kind != Kind::None) {
                EXPECT_TRUE(reader.Data.delta == s.delta) << "the event is kept";
            }
            t.Frame();
            EXPECT_NEAR(reader.DataDelta.x, s.afterFrame.delta.x, 1e-5f);
            EXPECT_NEAR(reader.DataDelta.y, s.afterFrame.delta.y, 1e-5f);
            EXPECT_NEAR(reader.DataNormal.x, s.afterFrame.normal.x, 1e-5f);
            EXPECT_NEAR(reader.DataNormal.y, s.afterFrame.normal.y, 1e-5f);
        }
    }
}

TEST(EventData, ReadsTheDragsTheWidgetReceivesFromThePointer) {
    Testing::TestEngine t;
    InputDriver& input = t.engine().Service<InputDriver>();
    Scene& scene = t.NewScene();
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& pad = scene.CreateObject("Pad", &canvas.GetTransform());
    pad.AddComponent<Widget>().Stretch();
    pad.AddComponent<Image>();
    auto& reader = pad.AddComponent<EventData>();
    EXPECT_EQ(EventData::McThis(), &reader);
    t.Frame();

    input.Press({100, 100});
    t.Frame();
    EXPECT_TRUE(reader.Data.pressPosition == Vec2(100, 100));
    input.MoveTo({130, 140});
    t.Frame();
    // The finger moved (30, 40), and no speed is authored here, so 6 and 8 also pin the reader's
    // default of 0.2. The direction is 30 / 50 = 0.6.
    EXPECT_NEAR(reader.DataDelta.x, 6, 1e-4f);
    EXPECT_NEAR(reader.DataDelta.y, 8, 1e-4f);
    EXPECT_NEAR(reader.DataNormal.x, 0.6f, 1e-5f);
    EXPECT_TRUE(reader.Data.position == Vec2(130, 140));
    t.Frame();  // the finger rests
    EXPECT_TRUE(reader.DataDelta == Vec2(0, 0));
    EXPECT_TRUE(reader.DataNormal == Vec2(0, 0));
}
