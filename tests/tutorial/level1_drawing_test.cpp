/*
 * Plays the Level1 scene from its menu with simulated input and checks when the pencil
 * demonstration is visible and what the path drawer reports for one finished route. The fixture
 * loads the scene, finds the drawer and the pencil, and records the drawer's events by name in
 * arrival order. The test then waits behind the menu, presses start, lets the pencil appear and
 * draws the route with a finger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/screen_finger.h"
#include "model/require_config.h"
#include "model/tutorial/tutorial_config_data.h"
#include "path/path_drawer.h"
#include "path/route_finger.h"
#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "support/test_engine.h"
#include "tutorial/pencil_path_drawer.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::kLevel1Route;
using Quillway::Testing::kLevel1Start;

namespace {

// The shipped first level, started from its menu as a player would.
struct Level1 {
    Testing::TestEngine t;
    // Built from t, so t has to stay declared before it.
    Testing::RouteFinger finger{t};
    Path::PathDrawer* drawer = nullptr;
    Tutorial::PencilPathDrawer* pencil = nullptr;
    std::vector<std::string> events;

    Level1() {
        EXPECT_TRUE(t.engine().LoadSceneNow("Level1"));
        drawer = t.scene().FindFirstIncludingInactive<Path::PathDrawer>();
        pencil = t.scene().FindFirstIncludingInactive<Tutorial::PencilPathDrawer>();
        drawer->PathCreated.Subscribe(this, 0, [this](const std::vector<Vec3>&) { events.push_back("PathCreated"); });
        drawer->EndPointReached.Subscribe(this, 0, [this] { events.push_back("EndPointReached"); });
        t.Frame();
    }
    void PressStart() {
        Button* start = Autoplay::ScreenFinger::FindButton(t.scene(), "LevelStart");
        ASSERT_NE(start, nullptr);
        Autoplay::ScreenFinger::Tap(t.engine().Service<InputDriver>(), *start);
        t.Frames(3);
    }
    // Both halves matter: an active object can have its sprite hidden, and the sprite's own state
    // does not speak for the object's parents.
    bool PencilShown() const { return pencil->Object().ActiveInHierarchy() && pencil->spriteRenderer->IsDrawn(); }
};

}  // namespace

TEST(Level1Drawing, ThePencilWaitsForTheStartThenTheRouteIsDrawnOnce) {
    Level1 level;
    const float appearance = Model::RequireConfig<Model::Tutorial::TutorialConfigData>()->appearanceTimer;
    // Frozen behind the menu: no demonstration however long it shows.
    level.t.Frames(static_cast<int>((appearance + 1) * 60));
    EXPECT_FALSE(level.PencilShown());

    level.PressStart();
    level.t.Frames(static_cast<int>((appearance + 0.5f) * 60));
    EXPECT_TRUE(level.PencilShown());

    level.finger.Press(kLevel1Start);
    EXPECT_FALSE(level.PencilShown());
    level.finger.DragAlong(kLevel1Route);
    level.finger.Release();
    // Comparing the whole list checks the order and also that neither event came twice.
    EXPECT_EQ(level.events, (std::vector<std::string>{"PathCreated", "EndPointReached"}));
    EXPECT_FALSE(level.pencil->Object().ActiveSelf());
}
