#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "flow/economics.h"
#include "flow/level_loader.h"
#include "flow/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "platform/services/settings_store.h"
#include "support/temp_content.h"
#include "support/test_engine.h"
#include "ui/canvas_control.h"
#include "ui/test_core.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// One scene body serves as all five levels, so tests tell them apart by scene name. The waits of
// 1.0 and 0.5 seconds are what the frame counts in the tests below are measured against, and the
// names of objects 3 to 6 are the ones Panels() looks up.
const char* kLevel = R"({"objects": [
  {"id": 1, "name": "Manager", "components": [{"type": "LevelManager", "fields": {
      "LevelLoader": {"asset": "LevelLoader"}, "_timeWaitWin": 1.0, "_timeWaitLose": 0.5}}]},
  {"id": 2, "name": "Canvas", "components": [{"type": "CanvasControl", "fields": {
      "_panelMenu": {"ref": 3}, "_panelInGame": {"ref": 4}, "_panelWin": {"ref": 5}, "_panelLost": {"ref": 6}}}]},
  {"id": 3, "name": "Menu", "parent": 2}, {"id": 4, "name": "InGame", "parent": 2},
  {"id": 5, "name": "Win", "parent": 2}, {"id": 6, "name": "Lost", "parent": 2}
]})";

// The content folder is declared before the engine, so it is destroyed after it and outlives
// everything that reads from it.
struct Flow : ::testing::Test {
    Testing::TempContent content;
    std::unique_ptr<Testing::TestEngine> t;
    void SetUp() override {
        for (const char* n : {"L1", "L2", "L3", "L4", "L5"})
            content.Write(std::string("scenes/") + n + ".json", kLevel);
        content.Write(
            "scenes/Boot.json",
            R"({"objects": [{"id": 1, "components": [{"type": "StartGame", "fields": {"LevelLoader": {"asset": "LevelLoader"}}}]}]})");
        content.Write("LevelLoader.json",
                      R"({"class": "LevelLoader", "fields": {"NameScene": ["L1", "L2", "L3", "L4", "L5"]}})");
        // The engine is made only once the files are written, with the folder as its content root.
        // Tests may still rewrite a scene file later, as long as they do so before loading it.
        t = std::make_unique<Testing::TestEngine>(content.Root());
        t->engine().Service<Analytics>().Initialize();
    }
    SettingsStore& Store() { return t->engine().Service<SettingsStore>(); }
    // Joins the names of the active panels with commas in a fixed order, so one string comparison
    // checks both which panel is shown and that the other three are hidden. With Menu and Win both
    // active it would give "Menu,Win".
    std::string Panels() {
        std::string s;
        for (const char* n : {"Menu", "InGame", "Win", "Lost"})
            if (t->scene().FindObject(n)->ActiveSelf()) s += std::string(s.empty() ? "" : ",") + n;
        return s;
    }
    // Reads the file afresh on each call, so a result holds only the events written up to then. A
    // file that cannot be opened gives an empty list, on which back() must not be called.
    std::vector<std::string> AnalyticsLines() {
        std::ifstream in(t->engine().Config().dataDir / "analytics.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

}  // namespace

// With nothing stored, both counters become 1. The log line counts scenes from 0 and levels from
// 1, so the first launch shows 0 and 1.
TEST_F(Flow, FirstLaunchStoresOneAndLoadsTheFirstScene) {
    LogCapture log;
    ASSERT_TRUE(t->engine().LoadSceneNow("Boot"));
    t->Frame();
    EXPECT_EQ(Store().GetInt("NumLevel"), 1);
    EXPECT_EQ(Store().GetInt("NumScene"), 1);
    EXPECT_TRUE(log.Contains("Load Scene Number 0Level Number 1", LogLevel::Info));
    ASSERT_NE(t->engine().ActiveScene(), nullptr);
    EXPECT_EQ(t->scene().Name(), "L1");
    EXPECT_EQ(Time::TimeScale(), 0.0f);  // frozen until the player starts
}

// A run that starts at a scene of its own: only a fresh counter is set, to level 1 and the
// scene's place in the cycle (the first place when it is not in the cycle).
TEST_F(Flow, StartingAtASceneSetsOnlyFreshCountersToItsPlaceInTheCycle) {
    // The two counters are judged separately. With {4, 0, "L2"} the level stays 4 because it is
    // already set, while the fresh scene counter becomes 2, the one-based place of L2. With {7, 2,
    // "L3"} both are set, so starting at L3 changes neither.
    struct Case {
        int storedLevel, storedScene;
        const char* scene;
        int level, sceneNumber;
    } cases[] = {{0, 0, "L3", 1, 3}, {0, 0, "L5", 1, 5}, {0, 0, "Boot", 1, 1}, {7, 2, "L3", 7, 2}, {4, 0, "L2", 4, 2}};
    std::vector<LoadError> errors;
    // The cast gives null both when the asset fails to load and when it is of another class, so
    // the one check below covers both.
    auto* loader = dynamic_cast<LevelLoader*>(t->engine().Content().LoadAsset("LevelLoader", errors));
    ASSERT_NE(loader, nullptr);
    for (const Case& c : cases) {
        // Both counters are overwritten for each case, so no case depends on the result of the one
        // before.
        Store().SetInt("NumLevel", c.storedLevel);
        Store().SetInt("NumScene", c.storedScene);
        loader->StartAt(c.scene);
        EXPECT_EQ(Store().GetInt("NumLevel"), c.level) << c.scene << " " << c.storedLevel;
        EXPECT_EQ(Store().GetInt("NumScene"), c.sceneNumber) << c.scene << " " << c.storedScene;
    }
}

// Scene numbers count from 1 and list indexes from 0, so the index is (number - 1) modulo the
// count. Number 12 in a list of 5 gives 11 % 5 = 1, the second scene.
TEST(LevelLoaderIndex, CyclesThroughTheList) {
    struct Case {
        int numScene, count, index;
    } cases[] = {{1, 5, 0}, {5, 5, 4}, {6, 5, 0}, {12, 5, 1}, {7, 1, 0}};
    for (auto& c : cases) EXPECT_EQ(LevelLoader::SceneIndex(c.numScene, c.count), c.index) << c.numScene;
}

TEST(LevelLoaderCounters, StopAtTheTopOfTheIntRangeAndGoOnThroughTheCycle) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // At the top of the range the level number stays put, while the scene number drops to a small
    // one that keeps the cycle going. For kMax and 5 scenes, (kMax - 1) % 5 is 1, so the next
    // number is 3, which is index 2, right after index 1. With a single scene the next number is
    // 1. Numbers below 1 start again at 1.
    struct Case {
        int num, count, nextLevel, nextScene;
    } cases[] = {
        {1, 5, 2, 2}, {kMax - 1, 5, kMax, kMax}, {kMax, 5, kMax, (kMax - 1) % 5 + 2}, {kMax, 1, kMax, 1}, {0, 5, 1, 1},
        {-7, 5, 1, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(LevelLoader::NextNumLevel(c.num), c.nextLevel);
        EXPECT_EQ(LevelLoader::NextNumScene(c.num, c.count), c.nextScene);
        // The position after the top is the scene that follows the top's scene in the cycle.
        EXPECT_EQ(LevelLoader::SceneIndex(LevelLoader::NextNumScene(c.num, c.count), c.count),
                  c.num < 1 ? 0 : (LevelLoader::SceneIndex(c.num, c.count) + 1) % c.count);
    }
}

// Zero and negative counters are treated alike: both end at 1, and the boot goes on to the first
// scene.
TEST_F(Flow, CountersBelowOneAreRepairedOnBoot) {
    Store().SetInt("NumLevel", -4);
    Store().SetInt("NumScene", 0);
    Store().SetInt("Money", -2);  // other keys may be negative
    ASSERT_TRUE(t->engine().LoadSceneNow("Boot"));
    t->Frame();
    EXPECT_EQ(Store().GetInt("NumLevel"), 1);
    EXPECT_EQ(Store().GetInt("NumScene"), 1);
    EXPECT_EQ(Store().GetInt("Money"), -2);
    EXPECT_EQ(t->scene().Name(), "L1");
}

// A store with one counter only (the other's value was unreadable, or edited away) plays neither
// one level's number at another's place: both start again, with a warning.
TEST_F(Flow, ALoneCounterIsDroppedWithTheOtherOnBoot) {
    struct Case {
        int level, scene;  // -1: not stored
        int bootLevel, bootScene;
        bool warned;
    } cases[] = {{999999, -1, 1, 1, true}, {-1, 3, 1, 1, true}, {7, 3, 7, 3, false}, {-1, -1, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.scene));
        Store().DeleteAll();
        if (c.level >= 0) Store().SetInt("NumLevel", c.level);
        if (c.scene >= 0) Store().SetInt("NumScene", c.scene);
        LogCapture log;
        ASSERT_TRUE(t->engine().LoadSceneNow("Boot"));
        t->Frame();
        EXPECT_EQ(Store().GetInt("NumLevel"), c.bootLevel);
        EXPECT_EQ(Store().GetInt("NumScene"), c.bootScene);
        EXPECT_EQ(log.Contains("dropping it too", LogLevel::Warning), c.warned);
    }
}

// A refused level of the cycle is skipped for the next one that loads; the stored level number
// stays and the position moves on with it. When none loads, the run has its error.
TEST_F(Flow, ARefusedLevelMovesOnToTheNextSceneOfTheCycleThatLoads) {
    // The loader refuses a scene with a key it does not know, so this one file is enough to make
    // L2 fail while its neighbours still load.
    content.Write("scenes/L2.json", R"({"objects": [{"id": 1, "positon": [0, 0, 0]}]})");
    Store().SetInt("NumLevel", 7);
    Store().SetInt("NumScene", 2);
    Store().SetInt("Money", 40);
    LogCapture log;
    ASSERT_TRUE(t->engine().LoadSceneNow("Boot"));
    t->Frame();
    ASSERT_NE(t->engine().ActiveScene(), nullptr);
    EXPECT_EQ(t->scene().Name(), "L3");
    // The two error texts have different lifetimes: the last load error is empty once L3 has
    // loaded, while the shown one still tells of L2.
    EXPECT_TRUE(t->engine().LastLoadError().empty());
    EXPECT_TRUE(log.Contains("scenes/L2.json: /objects/0 (id 1)/positon: unknown key", LogLevel::Error));
    // The screen says why the level was skipped, until a level loads clean.
    EXPECT_NE(t->engine().ShownError().find("scenes/L2.json: /objects/0 (id 1)/positon"), std::string::npos);
    EXPECT_EQ(Store().GetInt("NumLevel"), 7);
    EXPECT_EQ(Store().GetInt("NumScene"), 3);
    EXPECT_EQ(Store().GetInt("Money"), 40);
    // A requested load is carried out during the next frame, so the shown error is checked only
    // after it.
    ASSERT_TRUE(t->engine().RequestSceneLoad(std::vector<std::string>{"L3"}, nullptr));
    t->Frame();
    EXPECT_EQ(t->engine().ShownError(), "");

    // L2 is still broken from above, so after this no scene of the cycle can load. The search
    // starts at the stored position 3, and the final error must name scenes from the whole
    // attempt, L3 as well as L5.
    for (const char* n : {"L1", "L3", "L4", "L5"})
        content.Write(std::string("scenes/") + n + ".json", R"({"objects": [{"id": 1, "bad": 1}]})");
    ASSERT_TRUE(t->engine().LoadSceneNow("Boot"));
    t->Frame();
    EXPECT_NE(t->engine().LastLoadError().find("scenes/L5.json"), std::string::npos);
    EXPECT_NE(t->engine().LastLoadError().find("scenes/L3.json"), std::string::npos);
}

TEST_F(Flow, PanelsFollowTheLevelAndWinIsReportedBeforeAdvancing) {
    // The level is loaded directly rather than through Boot, so the counters are set by hand to
    // agree with it.
    Store().SetInt("NumLevel", 3);
    Store().SetInt("NumScene", 3);
    ASSERT_TRUE(t->engine().LoadSceneNow("L3"));
    t->Frame();
    EXPECT_EQ(Panels(), "Menu");
    LevelManager* m = LevelManager::Instance();
    ASSERT_NE(m, nullptr);
    // Starting through the canvas both unfreezes time and swaps the menu for the in-game panel.
    CanvasControl::Instance()->LevelStart();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Panels(), "InGame");
    m->LevelWin();
    t->Frames(30);  // half the win delay
    EXPECT_EQ(Panels(), "InGame");
    // The total is now 70 frames, past the 60 that the one-second delay takes. The win panel then
    // freezes time again.
    t->Frames(40);
    EXPECT_EQ(Panels(), "Win");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    auto lines = AnalyticsLines();
    ASSERT_GE(lines.size(), 2u);
    // The order in the file matters: the start event must come directly before the completion. The
    // completion still carries level 3, since the stored number moves on only with LoadNextLevel.
    EXPECT_NE(lines[lines.size() - 2].find("\"progression_start\""), std::string::npos);
    EXPECT_NE(lines.back().find("\"progression_complete\""), std::string::npos);
    EXPECT_NE(lines.back().find("\"level\":\"3\""), std::string::npos);

    CanvasControl::Instance()->LoadNextLevel();
    t->Frame();
    EXPECT_EQ(t->scene().Name(), "L4");
    EXPECT_EQ(Store().GetInt("NumLevel"), 4);
    EXPECT_EQ(Panels(), "Menu");
    // The instance is fetched again because L4 has a manager of its own, and m belonged to L3.
    LevelManager::Instance()->LevelStart();
    EXPECT_NE(AnalyticsLines().back().find("\"level\":\"4\""), std::string::npos);
}

// Both outcomes are pending at once, and the shorter delay shows first: the loss needs 30 frames
// and the win 60. The lost panel stops time with the win still waiting, and 40 more moving frames
// bring the total to 71, so the win panel then replaces the lost one.
TEST_F(Flow, LateWinThenLateLossLeavesOnlyTheLostPanel) {
    ASSERT_TRUE(t->engine().LoadSceneNow("L1"));
    t->Frame();
    LevelManager* m = LevelManager::Instance();
    m->LevelStart();
    m->LevelWin();
    m->LevelLost();
    t->Frames(31);  // the loss's shorter delay has passed
    EXPECT_EQ(Panels(), "Lost");
    Time::SetTimeScale(1);  // the pending late win runs once time moves again
    t->Frames(40);
    EXPECT_EQ(Panels(), "Win");
}

// Number 9 in a cycle of 5 is index 3, which is L4, so the stored state fits the loaded scene.
// After clearing, the level number is 0, and the next load counts it up to 1 and returns to L1.
TEST_F(Flow, ClearProgressRestartsTheCycleAndMoneyArithmetic) {
    Store().SetInt("NumLevel", 9);
    Store().SetInt("NumScene", 9);
    ASSERT_TRUE(t->engine().LoadSceneNow("L4"));
    t->Frame();
    LevelManager::Instance()->ClearProgress();
    EXPECT_EQ(Store().GetInt("NumLevel"), 0);
    LevelManager::Instance()->LoadNextLevel();
    t->Frame();
    EXPECT_EQ(Store().GetInt("NumLevel"), 1);
    EXPECT_EQ(Store().GetInt("NumScene"), 1);
    EXPECT_EQ(t->scene().Name(), "L1");

    auto& e = t->scene().CreateObject("Bank").AddComponent<Economics>();
    e.SetMoney(100);
    // The amount is signed and added to the balance, so spending passes a negative number: 100 +
    // (-30) = 70. A price equal to the balance can be paid.
    e.UseMoney(-30);
    EXPECT_EQ(Store().GetInt("Money"), 70);
    EXPECT_TRUE(e.CanPayPrice(70));
    EXPECT_FALSE(e.CanPayPrice(71));
}

TEST_F(Flow, TestObjectLosesByDefaultAndRejectsUnknownValues) {
    ASSERT_TRUE(t->engine().LoadSceneNow("L1"));
    t->Frame();
    LevelManager::Instance()->LevelStart();
    auto& core = t->scene().CreateObject("Test").AddComponent<TestCore>();
    // The capture begins just before the tap, to catch the line that the default button type logs.
    LogCapture log;
    core.OnTapped();
    EXPECT_TRUE(log.Contains("Lost", LogLevel::Info));
    // The value 7 lies outside the handled types, and the tap must throw rather than fall back to
    // the default.
    core.typeButton = static_cast<TypeButton>(7);
    EXPECT_THROW(core.OnTapped(), std::out_of_range);
}
