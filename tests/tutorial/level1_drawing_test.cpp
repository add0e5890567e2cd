#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autoplay/screen_finger.h"
#include "character/ally_presenter.h"
#include "model/require_config.h"
#include "model/tutorial/tutorial_config_data.h"
#include "path/path_drawer.h"
#include "path/route_finger.h"
#include "platform/animation/animator.h"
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

// A first level teaches by its demonstration: the route the pencil draws runs the car into the
// allies, so that following it seats at least three.
TEST(Level1Drawing, ThePencilsRoutePassesAtLeastThreeAllies) {
    Level1 level;
    level.PressStart();
    for (int i = 0; i < 60 * 12 && !level.pencil->animator->GetCurrentStateInfo(0).IsName("Disappear"); ++i)
        level.t.Frame();
    const std::vector<Vec3> trail = level.pencil->LineDrawer()->Points();
    ASSERT_GE(trail.size(), 2u);
    // The car's half width and an ally's radius: nearer than this, the car drives into the ally.
    constexpr float kBoardingReach = 0.85f + 0.35f;
    auto distanceToTrail = [&trail](Vec3 p) {
        float best = 1e30f;
        for (size_t i = 0; i + 1 < trail.size(); ++i) {
            const Vec3 a{trail[i].x, 0, trail[i].z}, b{trail[i + 1].x, 0, trail[i + 1].z}, q{p.x, 0, p.z};
            const Vec3 ab = b - a;
            const float len2 = Dot(ab, ab);
            const float f = len2 > 0 ? std::clamp(Dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, Distance(q, a + ab * f));
        }
        return best;
    };
    int passed = 0;
    std::string far;
    for (auto* ally : level.t.scene().FindAll<Character::AllyPresenter>(true)) {
        const float d = distanceToTrail(ally->GetTransform().Position());
        if (d <= kBoardingReach)
            ++passed;
        else
            far += " " + ally->Object().Name() + " " + std::to_string(d);
    }
    EXPECT_GE(passed, 3) << "allies out of the car's reach:" << far;
}
