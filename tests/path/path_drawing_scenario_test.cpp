/*
 * Plays whole drawing attempts in the sample scene, from finger to finished path. A RouteFinger
 * turns world points into pointer events, a frame for each step, and the scene's own ray caster
 * and physics decide what the finger hits. The tests then read the recorded events, the drawer's
 * points and the line. Routes that reach the end pad must finish once; spoilt ones must leave the
 * drawer empty and waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path/path_drawer.h"
#include "path/route_finger.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Path::PathDrawer;
using Quillway::Testing::kLevel1Route;
using Quillway::Testing::kLevel1Start;

namespace {

// The path-drawing sample scene with a real finger, camera ray caster and physics.
struct SampleScene {
    // Declared before the engine, so it is already there when the engine is built and the scene is
    // loaded.
    LogCapture log;
    Testing::TestEngine t;
    Testing::RouteFinger finger{t};
    PathDrawer* drawer = nullptr;
    std::vector<std::string> events;

    explicit SampleScene(float timeScale = 1) {
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(t.engine().LoadSceneNow("Sample_PathDrawing"));
        Time::SetTimeScale(timeScale);
        drawer = t.scene().FindFirstIncludingInactive<PathDrawer>();
        drawer->PathCreated.Subscribe(this, 0, [this](const std::vector<Vec3>&) { events.push_back("PathCreated"); });
        drawer->EndPointReached.Subscribe(this, 0, [this] { events.push_back("EndPointReached"); });
        drawer->PathCreationStarted.Subscribe(this, 0, [this] { events.push_back("Started"); });
        drawer->PathCreationWaiting.Subscribe(this, 0, [this] { events.push_back("Waiting"); });
        t.Frame();
    }
    // The time scale is static and would outlive the scene, so it is put back to 1 for the tests
    // that follow.
    ~SampleScene() { Time::SetTimeScale(1); }
    size_t Count() const { return drawer->LineDrawer()->Points().size(); }
};

}  // namespace

TEST(PathDrawingScenario, HoldingAndDraggingAwayFromTheStartMarkerDrawsNothing) {
    SampleScene s;
    s.finger.Press({3, 0, -4});
    // Six units in steps of 0.3 make 20 frames of ground hits, none of them after a touch on the
    // start marker.
    s.finger.DragTo({3, 0, 2});
    s.finger.Hold(10);
    EXPECT_EQ(s.Count(), 0u);
    s.finger.Release();
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.drawer->Line()->PositionCount(), 0);
}

TEST(PathDrawingScenario, DrawingTheRouteToTheEndMarkerCreatesThePathOnceAndLogsIt) {
    SampleScene s;
    s.finger.Press(kLevel1Start);
    EXPECT_EQ(s.events, std::vector<std::string>{"Started"});
    s.finger.DragAlong(kLevel1Route);
    EXPECT_EQ(s.events, (std::vector<std::string>{"Started", "PathCreated", "EndPointReached"}));
    // Drawing the same route a second time must add no event to the three above.
    s.finger.Release();
    s.finger.Press(kLevel1Start);
    s.finger.DragAlong(kLevel1Route);
    EXPECT_EQ(s.events.size(), 3u);

    const auto& points = s.drawer->LineDrawer()->Points();
    ASSERT_GT(points.size(), 20u);
    EXPECT_NEAR(points.front().z, -2, 1.6f);  // on the start pad
    EXPECT_NEAR(points.front().y, 0.1f, 1e-3f);
    EXPECT_TRUE(points.back() == Vec3(0, 0, 20));  // the end pad's own position
    // Starts at 2 because the first two points are taken at whatever distance, and looks back two
    // places because that is where the spacing is measured. The small tolerance allows for
    // rounding.
    for (size_t i = 2; i + 1 < points.size(); ++i) EXPECT_GE(Distance(points[i], points[i - 2]), 0.5f - 1e-4f) << i;
    // The line stays on screen with the drawer switched off.
    EXPECT_FALSE(s.drawer->Object().ActiveSelf());
    EXPECT_EQ(s.drawer->Line()->GetPositions(), points);
    EXPECT_EQ(s.log.Count("Path created: " + std::to_string(points.size()) + " points: (0.00, 0.10, -2.00)"), 1);
}

TEST(PathDrawingScenario, ThrownAwayAttempts) {
    struct Case {
        const char* name;
        void (*spoil)(Testing::RouteFinger&);
    };
    const Case cases[] = {
        {"straight through the boulder",
         [](Testing::RouteFinger& f) {
             // Stays at x = 0, where the good route swings out as far as x = 4.2 to get round the
             // boulder.
             f.DragTo({0, 0, 12});
         }},
        {"into the fence",
         [](Testing::RouteFinger& f) {
             f.DragTo({-5, 0, 7});
         }},
        {"lifting the finger half way",
         [](Testing::RouteFinger& f) {
             f.DragAlong({{1.5f, 0, 1}, {3.8f, 0, 4}});
             f.Release();
         }},
    };
    for (const Case& c : cases) {
        SampleScene s;
        s.finger.Press(kLevel1Start);
        c.spoil(s.finger);
        // In the first two cases the finger is still down, and ground hits after the blocked one
        // must not have added points.
        EXPECT_EQ(s.Count(), 0u) << c.name;
        EXPECT_EQ(s.events, (std::vector<std::string>{"Started", "Waiting"})) << c.name;
        EXPECT_EQ(s.drawer->CurrentPhase(), PathDrawer::Phase::WaitForStartPoint) << c.name;
    }
}

TEST(PathDrawingScenario, AfterAThrownAwayAttemptTheRouteCanBeDrawnAgain) {
    SampleScene s;
    s.finger.Press(kLevel1Start);
    s.finger.DragTo({0, 0, 12});
    // Back onto the start pad without lifting the finger.
    s.finger.DragTo(kLevel1Start);
    s.finger.DragAlong(kLevel1Route);
    // The way back crosses the boulder again, but the drawer is already waiting, so a second
    // Waiting event would be wrong.
    EXPECT_EQ(s.events, (std::vector<std::string>{"Started", "Waiting", "Started", "PathCreated", "EndPointReached"}));
}

TEST(PathDrawingScenario, TheDrawerWorksWhileTheGameIsFrozen) {
    // A time scale of 0 stops game time but not frames, and the finger moves by frames, so the
    // whole route is still played.
    SampleScene s(0);
    s.finger.Press(kLevel1Start);
    s.finger.DragAlong(kLevel1Route);
    EXPECT_EQ(s.events, (std::vector<std::string>{"Started", "PathCreated", "EndPointReached"}));
}
