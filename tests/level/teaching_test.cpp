#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "car/car_presenter.h"
#include "car/car_trunk.h"
#include "character/ally_presenter.h"
#include "character/boss_giant_presenter.h"
#include "character/enemy_checker.h"
#include "character/enemy_runner_presenter.h"
#include "character/enemy_shooter_presenter.h"
#include "flow/level_manager.h"
#include "level/aim_view.h"
#include "level/level_feedback.h"
#include "path/route_finger.h"
#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ray_hit.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text.h"
#include "support/test_engine.h"
#include "ui/tutorial.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Cause = LevelFeedback::LossCause;

namespace {

// Level1 started, played through a real finger; the hints' and the lost panel's moments.
struct Teaching : ::testing::Test {
    Testing::TestEngine t;
    SettingsStore& store = t.engine().Service<SettingsStore>();
    std::unique_ptr<Testing::RouteFinger> finger;

    void Load(bool withEnemies = true) {
        ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
        t.Frame();
        if (!withEnemies) {
            // Only the sight hits a case makes put an enemy in the line of fire.
            for (auto* r : t.scene().FindAll<Character::EnemyRunnerPresenter>()) r->Object().SetActive(false);
            for (auto* s : t.scene().FindAll<Character::EnemyShooterPresenter>()) s->Object().SetActive(false);
        }
        LevelManager::Instance()->LevelStart();
        t.Frame();
        finger = std::make_unique<Testing::RouteFinger>(t);
    }
    ::Tutorial& Hints() { return *t.scene().FindFirstIncludingInactive<::Tutorial>(); }
    Car::CarPresenter& Car() { return *t.scene().FindFirstIncludingInactive<Car::CarPresenter>(); }
    Character::BossGiantPresenter& Boss() {
        return *t.scene().FindFirstIncludingInactive<Character::BossGiantPresenter>();
    }
    void Seconds(float s) { t.Frames(static_cast<int>(std::lround(s * 60))); }
    // Draws the whole route; the finger stays down as the car sets off.
    void Draw() {
        finger->Press(Testing::kLevel1Start);
        finger->DragAlong(Testing::kLevel1Route);
    }
    // Down in the middle of the screen (the route is drawn: this is holding to shoot).
    void PressToShoot() {
        t.engine().Service<InputDriver>().Press({t.engine().ScreenWidth() * 0.5f, t.engine().ScreenHeight() * 0.5f});
        t.Frame();
    }
    // An ally's sight meets a runner every physics step for `s` seconds, as if one stood ahead.
    void SeeEnemyFor(float s) {
        auto* ally = t.scene().FindFirst<Character::AllyPresenter>();
        auto* runner = t.scene().FindAll<Character::EnemyRunnerPresenter>(true).front();
        ASSERT_TRUE(ally && runner);
        RayHit hit;
        hit.object = &runner->Object();
        for (int i = 0; i < std::lround(s * 60); ++i) {
            ally->Object().GetComponent<Character::EnemyChecker>()->RaycastHit.Raise(hit);
            t.Frame();
        }
    }
};

}  // namespace

// Each case is a short play; after each step the hold hint is on screen or not.
TEST_F(Teaching, TheHoldHintShowsAtItsMoments) {
    enum Act { DrawAndLift, DrawAndHold, Press, Lift, Wait, EnemyInLine, BossOut, Lose };
    struct Step {
        Act act;
        float seconds;
        bool shown;
    };
    struct Case {
        const char* name;
        bool learnt;  // held to shoot in an earlier level
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"no finger at the drive's start",
         false,
         {{DrawAndLift, 0, true}, {Wait, 2, true}, {Press, 0.3f, true}, {Lift, 0, true}, {Press, 0.6f, false}}},
        {"the finger from drawing lifted at once", false, {{DrawAndHold, 0.1f, false}, {Lift, 0, true}}},
        {"a hold then a release; an enemy in the line of fire",
         false,
         {{DrawAndHold, 0.6f, false},
          {Lift, 0, false},
          {EnemyInLine, 0.8f, false},
          {EnemyInLine, 0.4f, true},
          {Press, 0.6f, false},
          {Lift, 0, false},
          {Wait, 0.8f, false}}},
        {"learnt: the drive starts without it", true, {{DrawAndLift, 0, false}, {Wait, 2, false}}},
        {"a loss without a hold", true, {{DrawAndLift, 0, false}, {Lose, 0, false}, {DrawAndLift, 0, true}}},
        {"a loss after a hold",
         true,
         {{DrawAndLift, 0, false}, {Press, 0.6f, false}, {Lift, 0, false}, {Lose, 0, false}, {DrawAndLift, 0, false}}},
        {"the boss fight without a hold",
         true,
         {{DrawAndLift, 0, false}, {BossOut, 1.4f, false}, {Wait, 0.2f, true}, {Press, 0.6f, false}}},
        {"the boss fight with a hold at its start",
         true,
         {{DrawAndLift, 0, false}, {BossOut, 0, false}, {Press, 0.2f, false}, {Lift, 0, false}, {Wait, 0.8f, false}}},
    };
    for (const Case& c : cases) {
        store.DeleteAll();
        if (c.learnt) store.SetInt(::Tutorial::kHoldLearnedKey, 1);
        Load(false);
        int n = 0;
        for (const Step& s : c.steps) {
            switch (s.act) {
                case DrawAndLift:
                    Draw();
                    finger->Release();
                    break;
                case DrawAndHold: Draw(); break;
                case Press: PressToShoot(); break;
                case Lift: finger->Release(); break;
                case Wait: break;
                case EnemyInLine: SeeEnemyFor(s.seconds); break;
                case BossOut: Car().LastPointReached.Raise(); break;
                case Lose:
                    Car().Kill();
                    t.Frame();
                    Load(false);
                    break;
            }
            if (s.act != EnemyInLine) Seconds(s.seconds);
            t.Frame();
            EXPECT_EQ(Hints().HoldHintShown(), s.shown) << c.name << ", step " << n;
            ++n;
        }
        finger->Release();  // the next case starts with no finger down
    }
}

// The drag hint is for the fight: the boss well off the seated allies' line, an arrow to its side.
TEST_F(Teaching, TheDragHintPointsToABossOffTheGunsLine) {
    Load();
    Draw();
    auto allies = t.scene().FindAll<Character::AllyPresenter>();
    ASSERT_FALSE(allies.empty());
    Car().Trunk()->AddPassengerToFreePlace(allies[0]);
    t.Frames(30);
    ASSERT_TRUE(allies[0]->IsPickUpped());
    Transform& ally = allies[0]->GetTransform();
    // The boss at `degrees` to the right of the ally's aim, 10 units on.
    auto bossAt = [&](float degrees) {
        const Vec3 f = ally.Forward();
        const float a = degrees / 57.2957795f;
        const Vec3 dir{f.x * std::cos(a) + f.z * std::sin(a), 0, f.z * std::cos(a) - f.x * std::sin(a)};
        Boss().GetTransform().SetPosition(ally.Position() + dir * 10);
        t.Frame();
        return Hints().DragHintSide();
    };
    Boss().Object().SetActive(true);
    EXPECT_EQ(bossAt(40), 0) << "not before the fight";
    Car().LastPointReached.Raise();
    t.Frame();
    // The finger is down: the guns stay where the player turned them.
    const struct {
        float degrees;
        int side;
    } cases[] = {{0, 0}, {10, 0}, {40, 1}, {12, 1}, {5, 0}, {-40, -1}, {-20, -1}, {3, 0}};
    for (auto c : cases) EXPECT_EQ(bossAt(c.degrees), c.side) << c.degrees << " degrees";
    bossAt(40);
    Boss().Kill();
    t.Frame();
    EXPECT_EQ(Hints().DragHintSide(), 0) << "the boss fallen";
}

// The seated allies' aim is drawn on the ground while they can shoot, and marks what it meets.
TEST_F(Teaching, TheAimIsShownWhileTheAlliesCanShoot) {
    Load();
    AimView& view = *t.scene().FindFirst<AimView>();
    Draw();
    t.Frames(5);
    EXPECT_FALSE(view.Shown()) << "no ally seated";
    auto* ally = t.scene().FindFirst<Character::AllyPresenter>();
    Car().Trunk()->AddPassengerToFreePlace(ally);
    t.Frames(5);
    ASSERT_TRUE(ally->IsPickUpped());
    EXPECT_TRUE(view.Shown());
    EXPECT_FALSE(view.OnTarget()) << "nothing in the sight yet";
    EXPECT_EQ(view.LineColor(), view._clearColor);

    // Its sight meets a runner: the line turns, and the runner is the marked target.
    auto* runner = t.scene().FindFirst<Character::EnemyRunnerPresenter>();
    RayHit hit;
    hit.object = &runner->Object();
    hit.point = runner->GetTransform().Position();
    ally->Object().GetComponent<Character::EnemyChecker>()->RaycastHit.Raise(hit);
    t.Frame();
    EXPECT_TRUE(view.OnTarget());
    EXPECT_EQ(view.LineColor(), view._onTargetColor);
    EXPECT_EQ(view.Target(), &runner->Object());
    t.Frames(30);  // the sight no longer meets it
    EXPECT_FALSE(view.OnTarget());
    EXPECT_TRUE(view.Shown());
    EXPECT_EQ(view.LineColor(), view._clearColor);

    Car().Kill();
    t.Frame();
    EXPECT_FALSE(view.Shown()) << "the car destroyed";
}

// The lost panel says what ended the attempt and what to try.
TEST_F(Teaching, TheLostPanelSaysWhy) {
    struct Case {
        const char* name;
        bool hold;
        void (*end)(Teaching&);
        Cause cause;
    };
    const Case cases[] = {
        {"the club", true, [](Teaching& f) { f.Car().Kill(); }, Cause::Club},
        {"no shots fired, clubbed", false, [](Teaching& f) { f.Car().Kill(); }, Cause::NoShots},
        {"health run out", true, [](Teaching& f) { f.Car().TakeDamage(f.Car().Health()); }, Cause::WornDown},
        {"the water", true,
         [](Teaching& f) {
             SceneObject& water = f.t.scene().CreateObject("BottomDeathTrigger");
             water.GetTransform().SetPosition(f.Car().GetTransform().Position());
             water.AddComponent<BoxCollider>().isTrigger = true;
             water.GetComponent<BoxCollider>()->size = {6, 6, 6};
             f.Seconds(2);
         },
         Cause::Water},
    };
    for (const Case& c : cases) {
        Load();
        Draw();
        if (c.hold) Seconds(0.6f);
        finger->Release();
        c.end(*this);
        t.Frame();
        ASSERT_TRUE(Car().Dead()) << c.name;
        EXPECT_EQ(t.scene().FindFirst<LevelFeedback>()->CauseOfLoss(), c.cause) << c.name;
        Seconds(3);  // the lost panel comes up after a moment
        Text& line = *t.scene().FindFirst<LevelFeedback>()->_lostCause;
        EXPECT_EQ(line.GetText(), LevelFeedback::MessageFor(c.cause)) << c.name;
        EXPECT_TRUE(line.Object().ActiveInHierarchy()) << c.name;
    }
    for (Cause a : {Cause::Club, Cause::NoShots, Cause::Water, Cause::WornDown}) {
        for (Cause b : {Cause::Club, Cause::NoShots, Cause::Water, Cause::WornDown}) {
            if (a != b) {
                EXPECT_STRNE(LevelFeedback::MessageFor(a), LevelFeedback::MessageFor(b));
            }
        }
    }
}
