/*
 * Follows the pencil demonstration through its cycle: wait, draw the route, disappear, wait again.
 * Most scenarios load the sample scene through PencilScene and step it with RunUntil, which turns
 * a number of frames into seconds to compare with the expected durations. A finger on the start
 * interrupts the cycle, a dropped attempt starts the wait again, and a completed path ends it for
 * good. The last test builds a pencil from its template instead and drives its timers by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/timers.h"
#include "model/require_config.h"
#include "model/tutorial/tutorial_config_data.h"
#include "path/path_drawer.h"
#include "path/route_finger.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "support/test_engine.h"
#include "tutorial/pencil_animation_system.h"
#include "tutorial/pencil_path_drawer.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::kLevel1Route;
using Quillway::Testing::kLevel1Start;
using Quillway::Tutorial::PencilPathDrawer;
using Phase = Quillway::Tutorial::PencilPathDrawer::Phase;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The path-drawing sample scene: its pencil waits 2 s (the shipped tutorial configuration),
// draws the route in 3 s and disappears in 0.6 s.
struct PencilScene {
    Testing::TestEngine t;
    Testing::RouteFinger finger{t};
    PencilPathDrawer* pencil = nullptr;
    SpriteRenderer* sprite = nullptr;
    float appearance = 0;

    explicit PencilScene(float timeScale = 1) {
        EXPECT_TRUE(t.engine().LoadSceneNow("Sample_PathDrawing"));
        // The time scale is static state that outlives this scene, which is why the destructor
        // puts it back to 1 for the tests that follow.
        Time::SetTimeScale(timeScale);
        pencil = t.scene().FindFirstIncludingInactive<PencilPathDrawer>();
        sprite = pencil->spriteRenderer.Get();
        appearance = Model::RequireConfig<Model::Tutorial::TutorialConfigData>()->appearanceTimer;
    }
    ~PencilScene() { Time::SetTimeScale(1); }

    bool Shown() const { return sprite->IsDrawn() && pencil->Object().ActiveInHierarchy(); }
    size_t LinePoints() const { return pencil->LineDrawer()->Points().size(); }
    // Runs frames until `done` holds; the seconds of game time it took (or -1 after `limit`).
    float RunUntil(const std::function<bool()>& done, float limit = 10) {
        // The condition is tested after a frame has run, so the smallest result is one frame, even
        // if it already held on entry. A hit on the 120th frame returns 120 / 60 = 2 s.
        for (int i = 1; i <= static_cast<int>(limit / kFrame); ++i) {
            t.Frame(kFrame);
            if (done()) return i * kFrame;
        }
        return -1;
    }
};

}  // namespace

TEST(PencilScenario, AppearsAfterItsTimerTracesTheRouteDisappearsAndRepeats) {
    PencilScene s;
    ASSERT_GT(s.appearance, 0);
    EXPECT_FALSE(s.Shown());  // hidden as authored, until the first demonstration
    float shownAfter = s.RunUntil([&] { return s.Shown(); });
    // Three frames, 0.05 s, are allowed for the steps between a timer ending and the sprite being
    // drawn.
    EXPECT_NEAR(shownAfter, s.appearance, 3 * kFrame);
    EXPECT_EQ(s.pencil->CurrentPhase(), Phase::Drawing);

    // The nib leaves a thinned trail that reaches the end marker.
    float drawn = s.RunUntil([&] { return s.pencil->animator->GetCurrentStateInfo(0).IsName("Disappear"); });
    EXPECT_NEAR(drawn, 3.0f, 3 * kFrame);
    const auto& trail = s.pencil->LineDrawer()->Points();
    ASSERT_GT(trail.size(), 20u);
    // The ends are compared by distance because the trail is thinned and need not hold the exact
    // marker positions.
    EXPECT_LT(Distance(trail.front(), {0, 0.07f, -2}), 0.3f);
    EXPECT_LT(Distance(trail.back(), {0, 0.07f, 20}), 0.6f);
    EXPECT_EQ(s.pencil->Line()->GetPositions(), trail);
    // The line's fade animation sits on the parent of the line's object, not on the object itself.
    auto* lineAnimation = s.pencil->Line()->Object().GetTransform().Parent()->Owner().GetComponent<Animation>();
    ASSERT_NE(lineAnimation, nullptr);
    EXPECT_TRUE(lineAnimation->IsPlaying());

    // After its disappearing animation the pencil and its line are gone...
    float gone = s.RunUntil([&] { return !s.Shown(); });
    EXPECT_NEAR(gone, 0.6f, 3 * kFrame);
    EXPECT_EQ(s.LinePoints(), 0u);
    EXPECT_EQ(s.pencil->CurrentPhase(), Phase::Wait);
    EXPECT_TRUE(s.pencil->animator->GetBool("Idle"));
    // ...and come back after the same pause.
    EXPECT_NEAR(s.RunUntil([&] { return s.Shown(); }), s.appearance, 3 * kFrame);
}

TEST(PencilScenario, ThePlayersFingerOnTheStartHidesItAndAThrownAwayAttemptBringsItBack) {
    PencilScene s;
    s.RunUntil([&] { return s.Shown(); });
    // A condition that never holds makes RunUntil a plain wait of about one second; its -1 is
    // ignored here. That leaves the pencil partway through its 3 s drawing.
    s.RunUntil([] { return false; }, 1.0f);
    ASSERT_GT(s.LinePoints(), 2u);

    s.finger.Press(kLevel1Start);
    EXPECT_FALSE(s.Shown());
    EXPECT_EQ(s.LinePoints(), 0u);
    // The drawer's points and the rendered line are separate, so both are checked for being
    // emptied.
    EXPECT_EQ(s.pencil->Line()->PositionCount(), 0);
    // It stays away while the player draws, however long that takes.
    s.finger.DragAlong({{1.5f, 0, 1}, {3.8f, 0, 4}});
    // Holding for the delay plus one second would let the pencil return if its timer ran during an
    // attempt.
    s.finger.Hold(static_cast<int>((s.appearance + 1) / kFrame));
    EXPECT_FALSE(s.Shown());

    s.finger.Release();
    // Counting starts after the release, so the result shows that the full delay runs from there
    // and not from the press.
    float back = s.RunUntil([&] { return s.Shown(); });
    EXPECT_NEAR(back, s.appearance, 3 * kFrame);
}

TEST(PencilScenario, NeverReturnsOnceThePathIsComplete) {
    PencilScene s;
    s.RunUntil([&] { return s.Shown(); });
    // A failed attempt first, so that a fresh appearance timer was started and then stopped.
    s.finger.Press(kLevel1Start);
    s.finger.Release();
    s.finger.Press(kLevel1Start);
    s.finger.DragAlong(kLevel1Route);
    // Makes sure the route really was completed; otherwise the checks below would be judging
    // another dropped attempt.
    ASSERT_EQ(s.t.scene().FindFirstIncludingInactive<Path::PathDrawer>()->CurrentPhase(),
              Path::PathDrawer::Phase::EndPointReached);
    s.finger.Release();
    EXPECT_FALSE(s.pencil->Object().ActiveSelf());
    // Here -1 is the wanted result. With a delay of 2 s the limit is 3 * (2 + 4) = 18 s, more than
    // three full cycles of 2 + 3 + 0.6 s.
    EXPECT_EQ(s.RunUntil([&] { return s.Shown() || s.LinePoints() > 0; }, 3 * (s.appearance + 4)), -1);
}

TEST(PencilScenario, NothingHappensWhileTheGameIsFrozen) {
    PencilScene s(0);
    // Frames keep running at scale 0 while game time stands still, so the limit counts frames: 3 *
    // 2 + 1 gives 7 s worth of them.
    EXPECT_EQ(s.RunUntil([&] { return s.Shown(); }, 3 * s.appearance + 1), -1);
    EXPECT_EQ(s.pencil->CurrentPhase(), Phase::Wait);
}

TEST(PencilPathDrawer, WithoutAnAppearanceDelayTheDemonstrationStartsAtTheFirstTick) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    std::vector<LoadError> errors;
    const Template* pencilTemplate = t.engine().Content().LoadTemplate("templates/tutorial/pencil", errors);
    ASSERT_NE(pencilTemplate, nullptr);
    SceneObject* root = pencilTemplate->Instantiate(scene, {0, 0.05f, -2}, Quat::Identity());
    auto* pencil = root->GetComponent<PencilPathDrawer>();
    // Taken by value, so that setting the delay to 0 below leaves the shared configuration alone
    // for other tests.
    Model::Tutorial::TutorialConfigData data = *Model::RequireConfig<Model::Tutorial::TutorialConfigData>();
    data.appearanceTimer = 0;
    // A separate set of timers that the engine's frames do not advance, which lets the test choose
    // the moment of the first tick.
    Timers timers;
    pencil->Init(data, timers);
    t.Frame();
    EXPECT_EQ(pencil->CurrentPhase(), Phase::Wait);
    EXPECT_FALSE(pencil->spriteRenderer->Visible());

    // A step of zero seconds is enough, because a delay of 0 has already run out.
    timers.UpdateLocal(0);
    EXPECT_EQ(pencil->CurrentPhase(), Phase::Drawing);
    EXPECT_TRUE(pencil->spriteRenderer->Visible());
    // Exactly one of the three state parameters is set.
    Animator& animator = *pencil->animator;
    EXPECT_TRUE(animator.GetBool("Draw"));
    EXPECT_FALSE(animator.GetBool("Idle"));
    EXPECT_FALSE(animator.GetBool("Disappear"));
    // The parameters change at once, but the animator needs a frame to enter the state they
    // select.
    t.Frame();
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Draw"));
}
