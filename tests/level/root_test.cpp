/*
 * Checks how Root holds a level together: it stops with a reason when a participant or asset is
 * missing, keeps one subscription per event when switched off and on, and leads played levels to a
 * win or a loss. A test that needs other content edits a ContentCopy first and then builds a Level
 * on it, because the scene is loaded in the Level constructor. From there the usual order is to
 * start the level, draw the route, step frames until a panel shows, and read the last analytics
 * line. The pond test drives an engine directly, since Level loads only Level1.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "car/car_presenter.h"
#include "character/boss_giant_presenter.h"
#include "core/timers.h"
#include "flow/level_manager.h"
#include "level/boss_barrier_close_point.h"
#include "level/level_exit_barrier.h"
#include "level/root.h"
#include "path/end_segment_point.h"
#include "path/path_drawer.h"
#include "path/route_finger.h"
#include "path/start_segment_point.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/services/analytics.h"
#include "support/temp_content.h"
#include "support/test_engine.h"
#include "tutorial/pencil_path_drawer.h"
#include "ui/canvas_control.h"

using namespace Quillway;
using namespace Quillway::Platform;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A copy of the shipped content in which a test may change a scene or a record.
struct ContentCopy {
    // Tests declare the copy before the Level that reads it, so the copy is destroyed after the
    // engine.
    Testing::TempContent temp;
    ContentCopy() {
        fs::copy(Testing::TestEngine::ContentDir(), temp.Root(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    json Read(const std::string& file) const { return json::parse(std::ifstream(temp.Root() / file)); }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // Level loads it.
    void Write(const std::string& file, const json& j) const { std::ofstream(temp.Root() / file) << j.dump(1); }
    // Removes from a scene every object whose name, template or component type matches.
    void RemoveFromScene(const std::string& scene, const std::string& what) const {
        json doc = Read("scenes/" + scene + ".json");
        auto& objects = doc["objects"];
        std::vector<long long> removed;
        for (auto it = objects.begin(); it != objects.end();) {
            bool hit = it->value("name", "") == what || it->value("template", "") == what;
            // The component list is optional in the file; an object without one is matched by name
            // and template alone.
            for (auto& c : it->value("components", json::array())) hit |= c.value("type", "") == what;
            if (hit) {
                removed.push_back(it->value("id", -1LL));
                // erase returns the element after the removed one, so only the other branch
                // advances. Advancing here too would skip an object, or step past the end after
                // the last one.
                it = objects.erase(it);
            } else {
                ++it;
            }
        }
        // A misspelled name would leave the scene whole and the test checking an ordinary level,
        // so finding nothing is a failure.
        EXPECT_FALSE(removed.empty()) << what;
        Write("scenes/" + scene + ".json", doc);
    }
};

struct Level {
    std::unique_ptr<Testing::TestEngine> t;
    explicit Level(const fs::path& content = {}) {
        t = std::make_unique<Testing::TestEngine>(content);
        // Analytics starts before the scene loads, so that the level's events reach the file read
        // by LastAnalyticsLine.
        t->engine().Service<Analytics>().Initialize();
        t->engine().Service<InputDriver>();
        std::vector<LoadError> errors;
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and can't
        // be used in a constructor.
        EXPECT_TRUE(t->engine().LoadSceneNow("Level1", &errors)) << (errors.empty() ? "" : errors.front().ToString());
        t->Frame();
    }
    Scene& scene() { return t->scene(); }
    Root* root() { return scene().FindFirst<Root>(); }
    void Start() {
        LevelManager::Instance()->LevelStart();
        t->Frame();
    }
    void DrawLevel1Route(bool keepHolding = false) {
        Testing::RouteFinger finger(*t);
        finger.Press(Testing::kLevel1Start);
        finger.DragAlong(Testing::kLevel1Route);
        if (!keepHolding) finger.Release();
    }
    // Gives an empty string when the scene has no CanvasControl, so a waiting loop simply goes on.
    std::string Panel() {
        auto* c = scene().FindFirst<CanvasControl>();
        return c ? c->ShownPanel() : "";
    }
    bool RunUntilPanel(const std::string& panel, int frames) {
        // The panel is checked before each frame, so a panel already showing costs no frames. The
        // comparison after the loop catches one that appears in the very last frame.
        for (int i = 0; i < frames && Panel() != panel; ++i) t->Frame();
        return Panel() == panel;
    }
    // Each line overwrites the one before, leaving the newest event; a file that can't be opened
    // gives an empty string.
    std::string LastAnalyticsLine() {
        std::ifstream in(t->engine().Config().dataDir / "analytics.jsonl");
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    }
};

// True only if every barrier has an animator whose layer 0 is in the given state.
bool BarrierIs(Scene& scene, const char* state) {
    for (auto* b : scene.FindAll<LevelExitBarrier>()) {
        auto* animator = b->Object().GetComponentInChildren<Animator>();
        if (!animator || !animator->GetCurrentStateInfo(0).IsName(state)) return false;
    }
    // With no barriers the loop finds nothing wrong, so an empty scene has to be turned into false
    // here.
    return !scene.FindAll<LevelExitBarrier>().empty();
}

}  // namespace

TEST(Root, ALevelMissingAParticipantStopsWithOneMessageNamingIt) {
    // What is removed and what is reported can differ: taking out the level canvas template must
    // be reported as a missing ImprovedTouchpad.
    struct Case {
        const char* remove;
        const char* named;
    } cases[] = {
        {"templates/car/car", "CarPresenter"},
        {"Quillway.Path.PathDrawer", "PathDrawer"},
        {"templates/tutorial/pencil", "PencilPathDrawer"},
        {"Quillway.Camera.CameraPresenter", "CameraPresenter"},
        {"templates/characters/boss_giant", "BossGiantPresenter"},
        {"templates/characters/boss_barrier_close_point", "BossBarrierClosePoint"},
        {"Quillway.Car.CarFinishPoint", "CarFinishPoint"},
        {"Quillway.Camera.CameraFinishPoint", "CameraFinishPoint"},
        {"Quillway.Car.CarLevelExitPoint", "CarLevelExitPoint"},
        {"templates/ui/level_canvas", "ImprovedTouchpad"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.remove);
        ContentCopy content;
        content.RemoveFromScene("Level1", c.remove);
        // Capturing starts before the Level is built, because the message is logged while its
        // constructor loads the scene and runs the first frame.
        LogCapture log;
        Level level(content.temp.Root());
        ASSERT_NE(level.root(), nullptr);
        EXPECT_NE(level.root()->StopReason().find(c.named), std::string::npos) << level.root()->StopReason();
        EXPECT_EQ(log.Count("cannot start"), 1);
        level.t->Frames(30);  // and nothing breaks afterwards
    }
}

TEST(Root, ALevelMissingAConfigurationAssetStopsAndSaysWhich) {
    ContentCopy content;
    // The asset has to be gone before the engine is created on this content.
    fs::remove(content.temp.Root() / "Config/CarData.json");
    LogCapture log;
    Level level(content.temp.Root());
    EXPECT_NE(level.root()->StopReason().find("Quillway.Model.Car.CarConfigDataSO"), std::string::npos);
    EXPECT_TRUE(log.Contains("Quillway.Model.Car.CarConfigDataSO: assets Length is less than one.", LogLevel::Error));
}

TEST(Root, DisablingAndEnablingResubscribesExactlyTheFiveHandlers) {
    Level level;
    Scene& s = level.scene();
    auto* drawer = s.FindFirst<Path::PathDrawer>();
    auto* car = s.FindFirst<Car::CarPresenter>();
    auto* boss = s.FindFirstIncludingInactive<Character::BossGiantPresenter>();
    auto* close = s.FindFirst<BossBarrierClosePoint>();
    // Returns the counts in a fixed order, so an index printed by a failure tells which event is
    // wrong.
    auto counts = [&] {
        return std::vector<int>{drawer->PathCreated.SubscriberCount(), car->LastPointReached.SubscriberCount(),
                                boss->Died.SubscriberCount(), car->CarDestroyed.SubscriberCount(),
                                close->BossEntered.SubscriberCount()};
    };
    Root* root = level.root();
    auto before = counts();
    root->SetEnabled(false);
    auto off = counts();
    // Other subscribers must stay, so each count drops by exactly one instead of to zero.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(off[i], before[i] - 1) << i;
    root->SetEnabled(true);
    // Enabling twice must not subscribe twice: an event with 2 subscribers goes to 1, back to 2,
    // and stays at 2.
    root->SetEnabled(true);
    EXPECT_EQ(counts(), before);
}

TEST(Root, ThePencilWaitsWhileTheLevelIsNotStarted) {
    Level level;
    auto* pencil = level.scene().FindFirst<Tutorial::PencilPathDrawer>();
    level.t->Frames(600);  // ten seconds on the menu: the game is frozen
    EXPECT_EQ(pencil->CurrentPhase(), Tutorial::PencilPathDrawer::Phase::Wait);
    level.Start();
    level.t->Frames(60 * 4);
    EXPECT_EQ(pencil->CurrentPhase(), Tutorial::PencilPathDrawer::Phase::Drawing);
}

TEST(Root, BarriersCloseBehindTheBossOpenAtItsDeathAndTheExitDriveWins) {
    Level level;
    level.Start();
    level.DrawLevel1Route();
    Scene& s = level.scene();
    auto* close = s.FindFirst<BossBarrierClosePoint>();
    bool entered = false;
    close->BossEntered.Subscribe(&entered, 0, [&] { entered = true; });
    // Waits at most 1200 frames, 20 seconds of play, for the car's drive to bring the boss in.
    for (int i = 0; i < 60 * 20 && !entered; ++i) level.t->Frame();
    ASSERT_TRUE(entered);
    level.t->Frames(60);
    EXPECT_TRUE(BarrierIs(s, "Close"));
    // The search leaves out inactive objects, so finding the boss also shows that it has been
    // switched on by now.
    auto* boss = s.FindFirst<Character::BossGiantPresenter>();
    ASSERT_NE(boss, nullptr);
    // Created only now, so the count of win messages covers just the time from the boss's death.
    LogCapture log;
    boss->Kill();
    level.t->Frames(60);
    EXPECT_TRUE(BarrierIs(s, "Open"));
    ASSERT_TRUE(level.RunUntilPanel("win", 60 * 20));
    EXPECT_EQ(log.Count("Win"), 2);  // "Win" and "Level Win", once each
    EXPECT_EQ(s.FindFirstIncludingInactive<Character::BossGiantPresenter>(), nullptr);
    EXPECT_NE(level.LastAnalyticsLine().find("progression_complete"), std::string::npos);
}

TEST(Root, WithoutShootingTheBossClubsTheStandingCar) {
    ContentCopy content;  // only the boss threatens the car here
    content.RemoveFromScene("Level1", "templates/characters/runner");
    content.RemoveFromScene("Level1", "templates/characters/shooter");
    Level level(content.temp.Root());
    level.Start();
    level.DrawLevel1Route();  // the finger is lifted: the allies never shoot
    ASSERT_TRUE(level.RunUntilPanel("lost", 60 * 40));
    // Includes inactive objects, so the car is found even if its destruction switched it off.
    auto* car = level.scene().FindFirstIncludingInactive<Car::CarPresenter>();
    EXPECT_TRUE(car->Dead());
    EXPECT_NE(level.scene().FindFirst<Character::BossGiantPresenter>(), nullptr);  // the boss stands over it
    EXPECT_NE(level.LastAnalyticsLine().find("progression_fail"), std::string::npos);
}

TEST(Root, ShootersWearDownACarWithoutAllies) {
    ContentCopy content;
    content.RemoveFromScene("Level1", "templates/characters/ally");
    json config = content.Read("Config/CharacterData.json");
    // The two numbers become a JSON array. The brackets create any key that is missing, so a
    // misspelled one would leave the real setting unchanged without an error.
    config["fields"]["_data"]["enemy"]["shooter"]["randomFireRate"] = {0.15, 0.2};
    content.Write("Config/CharacterData.json", config);
    Level level(content.temp.Root());
    level.Start();
    level.DrawLevel1Route();
    ASSERT_TRUE(level.RunUntilPanel("lost", 60 * 40));
    auto* car = level.scene().FindFirstIncludingInactive<Car::CarPresenter>();
    // At or below zero, since the last hit may take more health than was left.
    EXPECT_LE(car->Health(), 0);
    EXPECT_NE(level.LastAnalyticsLine().find("progression_fail"), std::string::npos);
}

TEST(Root, AStraightRouteThroughThePondDrownsTheCar) {
    Testing::TestEngine t;
    t.engine().Service<Analytics>().Initialize();
    ASSERT_TRUE(t.engine().LoadSceneNow("Level2"));
    t.Frame();
    LevelManager::Instance()->LevelStart();
    t.Frame();
    Scene& s = t.scene();
    // The ends of the stroke come from the scene's own markers, so the line still joins them if
    // the level is rearranged.
    Vec3 start = s.FindFirst<Path::StartSegmentPoint>()->GetTransform().Position();
    Vec3 end = s.FindFirst<Path::EndSegmentPoint>()->GetTransform().Position();
    Testing::RouteFinger finger(t);
    finger.Press(start);
    finger.DragTo(end);
    finger.Release();
    auto* car = s.FindFirst<Car::CarPresenter>();
    bool drowned = false;
    // Stops at the car's death or after 1800 frames, 30 seconds of play.
    for (int i = 0; i < 60 * 30 && !car->Dead(); ++i) {
        t.Frame();
        // Death alone could have another cause, so each frame looks for the water's trigger within
        // half a unit of the car. Triggers are asked for explicitly, and one touch is enough to
        // keep the flag set.
        for (Collider* c :
             Physics::OverlapSphere(s, car->GetTransform().Position(), 0.5f, LayerBits::All(), QueryTriggers::Collide))
            drowned |= c->Object().Name() == "BottomDeathTrigger";
    }
    EXPECT_TRUE(car->Dead());
    EXPECT_TRUE(drowned);
    // The lost panel doesn't have to appear at the moment of death; it gets 300 more frames.
    for (int i = 0; i < 60 * 5; ++i) t.Frame();
    EXPECT_EQ(s.FindFirst<CanvasControl>()->ShownPanel(), std::string("lost"));
}
