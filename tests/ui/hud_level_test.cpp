#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "autoplay/screen_finger.h"
#include "flow/level_loader.h"
#include "flow/start_game.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input_driver.h"
#include "platform/services/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_router.h"
#include "support/test_engine.h"
#include "ui/canvas_control.h"
#include "ui/in_game_ui.h"
#include "ui/tutorial.h"
#include "ui/wow.h"

using namespace Quillway::Platform;
using Quillway::Vec2;

namespace {

struct ShippedLevel : ::testing::Test {
    // The two references below are taken from this engine's services, so it has to be constructed
    // before them.
    Quillway::Testing::TestEngine t;
    InputDriver& input = t.engine().Service<InputDriver>();
    SettingsStore& store = t.engine().Service<SettingsStore>();

    void Start() {
        // A failed ASSERT in a helper leaves just the helper, so the calling test carries on after
        // Start and reports its own failures too.
        ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
        t.Frame();
        Button* play = Quillway::Autoplay::ScreenFinger::FindButton(t.scene(), "LevelStart");
        ASSERT_NE(play, nullptr);
        Quillway::Autoplay::ScreenFinger::Tap(input, *play);
        // Gives the tap a few frames to be handled and the panels time to switch before the check.
        t.Frames(3);
        ASSERT_STREQ(t.scene().FindFirst<CanvasControl>()->ShownPanel(), "in-game");
    }
    // Looked up anew on each call, because loading a scene replaces the objects. Inactive ones are
    // included since the HUD is inactive while the menu is up.
    InGameUI& Hud() { return *t.scene().FindFirstIncludingInactive<InGameUI>(); }
};

}  // namespace

TEST_F(ShippedLevel, HudShowsTheStoredCountersOnceTheLevelStarts) {
    store.SetInt("CoinCount", 37);
    store.SetInt("NumLevel", 4);
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    EXPECT_FALSE(Hud().Object().ActiveInHierarchy());  // the menu is up
    Button* play = Quillway::Autoplay::ScreenFinger::FindButton(t.scene(), "LevelStart");
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->GetTransform().ChildCount(), 1);
    const Text* playLabel = play->GetTransform().Children()[0]->Owner().GetComponent<Text>();
    ASSERT_NE(playLabel, nullptr);
    EXPECT_EQ(playLabel->GetText(), "PLAY\nLEVEL 4");  // the menu says which level it starts
    store.SetInt("CoinCount", 38);                     // earned before the start
    Start();
    ASSERT_TRUE(Hud().Object().ActiveInHierarchy());
    EXPECT_EQ(Hud().CoinCounter->GetText(), "38");
    EXPECT_EQ(Hud().NumLevel->GetText(), "4");
}

// What --scene does before it loads the scene: on a fresh store the level is level 1 on the
// HUD and in the analytics, and the next level is the one after it in the cycle.
TEST_F(ShippedLevel, StartedAtLevel2OnAFreshStoreItIsLevel1AndLevel6Follows) {
    LogCapture log;
    // Has to come before the load, so that the scene starts with the stored progress already set.
    StartGame::StartAt("Level2");
    ASSERT_TRUE(t.engine().LoadSceneNow("Level2"));
    t.Frame();
    Button* play = Quillway::Autoplay::ScreenFinger::FindButton(t.scene(), "LevelStart");
    ASSERT_NE(play, nullptr);
    Quillway::Autoplay::ScreenFinger::Tap(input, *play);
    t.Frames(3);
    ASSERT_TRUE(Hud().Object().ActiveInHierarchy());
    // The HUD shows the player's level count, not the number in the scene's name: Level2 played
    // first is level 1.
    EXPECT_EQ(Hud().NumLevel->GetText(), "1");
    EXPECT_TRUE(log.Contains("Analytics: progression_start level 1", LogLevel::Info));
    std::ifstream analytics(t.engine().Config().dataDir / "analytics.jsonl");
    // Reads the whole file while the engine is still running, so the event must have reached the
    // disk by now and not just at shutdown.
    std::string all((std::istreambuf_iterator<char>(analytics)), std::istreambuf_iterator<char>());
    // The level is matched as a quoted string directly after the event name, so a change in field
    // order or type fails here.
    EXPECT_NE(all.find(R"("event":"progression_start","level":"1")"), std::string::npos) << all;

    LevelLoader::Shipped(t.engine().Content())->LoadNextLevel();
    // The scene is looked at after a frame, which gives the requested load time to take place.
    t.Frame();
    EXPECT_EQ(t.scene().Name(), "Level6");
    // The counter goes from 1 to 2 while the scene goes from Level2 to Level6: the two advance
    // separately.
    EXPECT_EQ(store.GetInt("NumLevel"), 2);
    EXPECT_TRUE(log.Contains("Load Scene Number 2Level Number 2", LogLevel::Info));
}

TEST_F(ShippedLevel, HudWidgetsNeverTakeTheFingerFromTheTouchPad) {
    Start();
    InGameUI& hud = Hud();
    // Everything the HUD can show, shown at once.
    hud.SetLinePBar(10, 3);
    hud.SetStageBar(3, true);
    hud.SetRadialBarArrow(10, 3);
    hud.SetRadialBarLosing(0.5f);
    t.scene().FindFirst<Wow>()->ShoveWow("big");
    t.scene().FindFirst<::Tutorial>()->ShowTutor(1);
    t.Frame();
    auto& router = t.scene().Module<WidgetRouter>();
    const float w = static_cast<float>(t.engine().ScreenWidth()), h = static_cast<float>(t.engine().ScreenHeight());
    // Samples a grid of 7 heights by 5 widths, 35 points given as fractions of the screen, so it
    // does not depend on the resolution.
    for (float fy : {0.05f, 0.2f, 0.5f, 0.62f, 0.75f, 0.86f, 0.97f})
        for (float fx : {0.05f, 0.3f, 0.5f, 0.7f, 0.95f}) {
            SceneObject* hit = router.HitTest({fx * w, fy * h});
            ASSERT_NE(hit, nullptr) << fx << ", " << fy;
            // Whatever the HUD draws over a point, the touch must land on the pad, or drawing
            // would stop working there.
            EXPECT_EQ(hit->Name(), "TouchPad") << fx << ", " << fy;
        }
}

TEST_F(ShippedLevel, HintsAndPopUpsStartHiddenAndBarsStartInactive) {
    Start();
    InGameUI& hud = Hud();
    // The list holds addresses of the HUD's fields, so the loop reads the references in place.
    for (auto* region : {&hud.RegionLineBar, &hud.RegionRadialBar, &hud._regionStageBar, &hud._regionRadialBarArrow,
                         &hud._regionRadialBarSimple, &hud._regionRadialBarLosing})
        EXPECT_FALSE((*region)->ActiveSelf()) << (*region)->Name();
    ::Tutorial& tutorial = *t.scene().FindFirst<::Tutorial>();
    EXPECT_FALSE(tutorial._tutor1->ActiveSelf());
    EXPECT_FALSE(tutorial._tutor2->ActiveSelf());
    Wow& wow = *t.scene().FindFirst<Wow>();
    for (auto& p : wow.ListBigWow) EXPECT_FALSE(p->ActiveSelf());
    EXPECT_FALSE(wow.ObjWow->ActiveSelf());
    // The faces the bars lend are distinct pictures.
    EXPECT_NE(hud._smileySimpleDefault->picture, hud._smileySimpleHappy->picture);
    EXPECT_NE(hud._smileyLosingLosing->picture, hud._smileyLosingHappy->picture);
}
