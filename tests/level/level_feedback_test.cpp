#include <gtest/gtest.h>

#include <string>

#include "car/car_presenter.h"
#include "character/ally_presenter.h"
#include "character/boss_giant_presenter.h"
#include "character/enemy_runner_presenter.h"
#include "character/enemy_shooter_presenter.h"
#include "flow/level_manager.h"
#include "level/level_feedback.h"
#include "path/route_finger.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/renderer.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text.h"
#include "support/test_engine.h"
#include "ui/tutorial.h"
#include "ui/wow.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Reason = Path::PathDrawer::RejectReason;

namespace {

// The first level, started, with a real finger on its screen.
struct Level1 : ::testing::Test {
    Testing::TestEngine t;
    SettingsStore& store = t.engine().Service<SettingsStore>();

    void Load() {
        ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
        t.Frame();
        LevelManager::Instance()->LevelStart();
        t.Frame();
    }
    // Looked up afresh on each call, so the reference belongs to the current scene even after
    // another Load. A reference kept across a Load would point into the old scene.
    Text& Message() { return *t.scene().FindFirst<LevelFeedback>()->_strokeMessage; }
    ::Tutorial& Hints() { return *t.scene().FindFirstIncludingInactive<::Tutorial>(); }
    // Asks for the whole hierarchy, so a hint under a switched-off parent counts as not shown.
    bool FirstHintShown() { return Hints()._tutor1->ActiveInHierarchy(); }
    // Draws the whole route and lifts the finger as the car sets off.
    void Drive() {
        Testing::RouteFinger finger(t);
        finger.Press(Testing::kLevel1Start);
        finger.DragAlong(Testing::kLevel1Route);
        finger.Release();
        t.Frames(5);
    }
};

}  // namespace

TEST_F(Level1, ARejectedStrokeSaysWhyForEachReason) {
    struct Case {
        const char* name;
        Reason reason;
        // A plain function pointer, so the strokes capture nothing and get the finger as their
        // argument.
        void (*stroke)(Testing::RouteFinger&);
    };
    const Case cases[] = {
        {"pressed away from the start marker", Reason::AwayFromStart,
         [](Testing::RouteFinger& f) {
             f.Press({3, 0, -4});
             f.DragTo({3, 0, 2});
             f.Release();
         }},
        {"through the boulder", Reason::Blocked,
         [](Testing::RouteFinger& f) {
             f.Press(Testing::kLevel1Start);
             f.DragTo({0, 0, 12});
             f.Release();
         }},
        {"lifted half way", Reason::LiftedEarly,
         [](Testing::RouteFinger& f) {
             f.Press(Testing::kLevel1Start);
             f.DragAlong({{1.5f, 0, 1}, {3.8f, 0, 4}});
             f.Release();
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh level, so a message left by the previous stroke can't
        // satisfy the checks.
        Load();
        EXPECT_FALSE(Message().Object().ActiveSelf()) << c.name;
        Testing::RouteFinger finger(t);
        c.stroke(finger);
        EXPECT_TRUE(Message().Object().ActiveInHierarchy()) << c.name;
        EXPECT_EQ(Message().GetText(), LevelFeedback::MessageFor(c.reason)) << c.name;
        t.Frames(200);  // the message goes away by itself
        EXPECT_FALSE(Message().Object().ActiveSelf()) << c.name;
    }
    // The three messages differ.
    EXPECT_STRNE(LevelFeedback::MessageFor(Reason::AwayFromStart), LevelFeedback::MessageFor(Reason::Blocked));
    EXPECT_STRNE(LevelFeedback::MessageFor(Reason::Blocked), LevelFeedback::MessageFor(Reason::LiftedEarly));
}

TEST_F(Level1, TheDriveHintShowsOnceAndNotAgainAfterALoss) {
    Load();
    Drive();
    EXPECT_TRUE(FirstHintShown());
    EXPECT_EQ(store.GetInt("_tutor1"), 1);

    Load();  // the next attempt: already seen
    Drive();
    EXPECT_FALSE(FirstHintShown());
    // Lost without ever holding the finger: it is the hold hint that comes back, not this one.
    EXPECT_FALSE(t.scene().FindFirst<LevelFeedback>()->HeldDuringDrive());
    t.scene().FindFirst<Car::CarPresenter>()->Kill();
    t.Frame();
    EXPECT_EQ(store.GetInt("_tutor1"), 1);
    Load();
    Drive();
    EXPECT_FALSE(FirstHintShown());

    store.DeleteAll();  // a wiped store shows it again
    Load();
    Drive();
    EXPECT_TRUE(FirstHintShown());
}

TEST_F(Level1, TheDriveHintIsDrawnOnScreen) {
    Renderer& renderer = t.engine().Service<Renderer>();
    if (!renderer.Available()) GTEST_SKIP() << renderer.LastError();
    // Light and dark pixels across the hint's panel (480 x 100 reference pixels, 170 up from the
    // bottom): the white panel with the hint's dark words on it.
    auto panel = [&] {
        CapturedFrame f = renderer.Capture();
        int light = 0, dark = 0;
        // Samples 11 rows of 211 columns, 2321 pixels in all, so the limits below ask for about 43
        // percent light and 2 percent dark.
        for (int y = 150; y <= 190; y += 4)
            for (int x = 60; x <= 480; x += 2) {
                Quillway::Color4 c = f.At(x, y);
                // A pixel counts only if all three channels pass, so mid tones and strong colours
                // fall in neither group.
                light += c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
                dark += c.r < 0.3f && c.g < 0.3f && c.b < 0.3f;
            }
        return std::pair{light, dark};
    };
    Load();
    Drive();
    ASSERT_TRUE(FirstHintShown());
    auto [light, dark] = panel();
    EXPECT_GT(light, 1000);
    EXPECT_GT(dark, 50);
    Load();  // seen: the same moment of the next attempt shows no panel
    Drive();
    ASSERT_FALSE(FirstHintShown());
    // Measured against this run's own count: 1200 light pixels with the hint would allow at most
    // 299 without it.
    EXPECT_LT(panel().first, light / 4);
}

TEST_F(Level1, ALossWhileHoldingKeepsTheHoldLearnt) {
    Load();
    Testing::RouteFinger finger(t);
    finger.Press(Testing::kLevel1Start);
    finger.DragAlong(Testing::kLevel1Route);
    finger.Hold(60);  // still held as the car drives
    EXPECT_TRUE(t.scene().FindFirst<LevelFeedback>()->HeldDuringDrive());
    t.scene().FindFirst<Car::CarPresenter>()->Kill();
    t.Frame();
    EXPECT_EQ(store.GetInt(::Tutorial::kHoldLearnedKey), 1);
}

TEST_F(Level1, TheBossFallsInSlowMotionWithoutTouchingTheFlowsTimeScale) {
    Load();
    LevelFeedback& feedback = *t.scene().FindFirst<LevelFeedback>();
    Drive();
    // The boss may still be inactive this early, so the search includes inactive objects and the
    // test switches it on before killing it.
    auto* boss = t.scene().FindFirstIncludingInactive<Character::BossGiantPresenter>();
    boss->Object().SetActive(true);
    t.Frame();
    boss->Kill();
    EXPECT_TRUE(feedback.SlowMotionActive());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_LT(Time::EffectiveTimeScale(), 1);
    t.Frames(120);
    EXPECT_FALSE(feedback.SlowMotionActive());
    EXPECT_FLOAT_EQ(Time::EffectiveTimeScale(), 1);
}

TEST_F(Level1, MultiKillsArePraisedSmallAtTwoAndBigAtFour) {
    Load();
    Drive();
    ::Wow& wow = *t.scene().FindFirstIncludingInactive<::Wow>();
    auto shown = [](const std::vector<Ref<SceneObject>>& list) {
        for (auto& p : list)
            if (p->ActiveSelf()) return true;
        return false;
    };
    std::vector<Character::CharacterPresenter*> enemies;
    for (auto* r : t.scene().FindAll<Character::EnemyRunnerPresenter>()) enemies.push_back(r);
    for (auto* s : t.scene().FindAll<Character::EnemyShooterPresenter>()) enemies.push_back(s);
    // The steps below use up five enemies: one alone, one more for two, two together for four, and
    // one after the pause.
    ASSERT_GE(enemies.size(), 5u);
    enemies[0]->Kill();
    t.Frame();
    EXPECT_FALSE(shown(wow.ListSmallWow));  // one kill alone is not praised
    enemies[1]->Kill();
    t.Frame();
    EXPECT_TRUE(shown(wow.ListSmallWow));
    // Both die before the next frame, taking the count from two straight to four.
    enemies[2]->Kill();
    enemies[3]->Kill();
    t.Frame();
    EXPECT_TRUE(shown(wow.ListBigWow));
    t.Frames(120);  // more than a second later a kill starts a new count
    enemies[4]->Kill();
    t.Frame();
    EXPECT_FALSE(shown(wow.ListSmallWow) || shown(wow.ListBigWow));
}

// Every enemy's death is a kill and the boss's one more; an ally's death is none.
TEST_F(Level1, KillsCountTheEnemiesAndTheBossButNoAlly) {
    Load();
    LevelFeedback& feedback = *t.scene().FindFirst<LevelFeedback>();
    Drive();  // the allies set off for the car: they can die until they are seated
    Character::AllyPresenter* ally = nullptr;
    for (auto* a : t.scene().FindAll<Character::AllyPresenter>())
        if (!a->IsPickUpped()) ally = a;
    ASSERT_NE(ally, nullptr);
    int allyDied = 0;
    ally->Died.Subscribe(&allyDied, 0, [&allyDied] { ++allyDied; });
    ally->Kill();
    t.Frame();
    ASSERT_EQ(allyDied, 1);
    EXPECT_EQ(feedback.Kills(), 0);

    t.scene().FindFirst<Character::EnemyRunnerPresenter>()->Kill();
    t.scene().FindFirst<Character::EnemyShooterPresenter>()->Kill();
    auto* boss = t.scene().FindFirstIncludingInactive<Character::BossGiantPresenter>();
    boss->Object().SetActive(true);
    t.Frame();
    boss->Kill();
    t.Frame();
    EXPECT_EQ(feedback.Kills(), 3);
}
