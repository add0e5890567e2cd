#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "autoplay/screen_finger.h"
#include "flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input_driver.h"
#include "platform/services/app_lifecycle.h"
#include "platform/services/haptics.h"
#include "platform/services/settings_store.h"
#include "platform/ui/button.h"
#include "support/test_engine.h"
#include "ui/canvas_control.h"
#include "ui/pause_control.h"

using namespace Quillway::Platform;
using Quillway::Autoplay::ScreenFinger;

namespace {

struct Paused : ::testing::Test {
    Quillway::Testing::TestEngine t;
    InputDriver& input = t.engine().Service<InputDriver>();
    AppLifecycle& app = t.engine().Service<AppLifecycle>();

    // Loads the level afresh, so a test can call it again for a newly started game. A failed
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void Start() {
        ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
        t.Frame();
        ScreenFinger::Tap(input, *ScreenFinger::FindButton(t.scene(), "LevelStart"));
        t.Frames(3);
    }
    PauseControl& Pause() { return *t.scene().FindFirst<PauseControl>(); }
    // Game time passed over a few frames.
    double Advance(int frames = 10) {
        const double before = Time::GameTime();
        t.Frames(frames);
        return Time::GameTime() - before;
    }
    // Press and release get a frame each, so one call is one full key stroke.
    void Key(Key k) {
        input.HandleKey(k, true);
        t.Frame();
        input.HandleKey(k, false);
        t.Frame();
    }
    // A missing button fails with the text that was looked up and returns before the pointer is
    // used.
    void Tap(const char* method) {
        Button* b = ScreenFinger::FindButton(t.scene(), method);
        ASSERT_NE(b, nullptr) << method;
        ScreenFinger::Tap(input, *b);
        t.Frames(2);
    }
};

}  // namespace

TEST_F(Paused, EachTriggerStopsGameTimeAndResumeGoesOn) {
    struct Case {
        const char* name;
        void (*pause)(Paused&);
    };
    const Case cases[] = {
        {"the HUD's button", [](Paused& p) { p.Tap("Pause"); }},
        {"P", [](Paused& p) { p.Key(Key::P); }},
        {"Escape", [](Paused& p) { p.Key(Key::Escape); }},
        {"hidden window",
         [](Paused& p) {
             p.app.NotifyShown(false);
             p.t.Frame();
         }},
        {"focus lost",
         [](Paused& p) {
             p.app.NotifyFocused(false);
             p.t.Frame();
         }},
    };
    for (const Case& c : cases) {
        Start();
        EXPECT_GT(Advance(), 0) << c.name;
        c.pause(*this);
        EXPECT_TRUE(Pause().IsPaused()) << c.name;
        EXPECT_TRUE(Pause()._panelPause->ActiveSelf()) << c.name;
        EXPECT_EQ(Advance(), 0) << c.name;
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1) << c.name;  // the flow's own scale is untouched
        // Sent in all cases, so the window counts as shown and focused again before Resume is
        // tapped, whichever trigger paused the game.
        app.NotifyShown(true);
        app.NotifyFocused(true);
        Tap("Resume");
        EXPECT_FALSE(Pause().IsPaused()) << c.name;
        EXPECT_GT(Advance(), 0) << c.name;
    }
    Start();
    Key(Key::P);
    Key(Key::Escape);  // either key toggles
    EXPECT_FALSE(Pause().IsPaused());
}

TEST_F(Paused, ShowingAHiddenWindowLeavesAPausedGamePaused) {
    Start();
    app.NotifyShown(false);
    t.Frame();
    // What the social layer's shown callback does when the game comes back.
    Time::SetTimeScale(1);
    app.NotifyShown(true);
    // The time scale is back at 1 by now, so only the pause factor can be holding game time still.
    EXPECT_TRUE(Pause().IsPaused());
    EXPECT_EQ(Advance(), 0);
}

TEST_F(Paused, NothingPausesBeforeTheStartAndThePanelsButtonsWork) {
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    Key(Key::P);
    EXPECT_FALSE(Pause().IsPaused());  // the menu's freeze is the flow's, not a pause

    Start();
    Key(Key::P);
    SettingsStore& store = t.engine().Service<SettingsStore>();
    Tap("ToggleHaptics");
    EXPECT_EQ(store.GetInt("HapticsOff"), 1);
    EXPECT_FALSE(t.engine().Service<Haptics>().Enabled());
    Tap("ToggleSound");
    EXPECT_EQ(store.GetInt("SoundOff"), 1);
    Tap("RestartLevel");
    t.Frames(3);
    EXPECT_STREQ(t.scene().FindFirst<CanvasControl>()->ShownPanel(), "in-game");  // restarted, no menu
    EXPECT_FALSE(Pause().IsPaused());
    // A restart has to clear the pause factor too, or the new run would stand still.
    EXPECT_FLOAT_EQ(Time::PauseFactor(), 1);
    EXPECT_FALSE(t.engine().Service<Haptics>().Enabled());  // kept in the store
    // Pauses again, because the restart closed the pause and BackToMenu is tapped on the paused
    // game.
    Key(Key::Escape);
    Tap("BackToMenu");
    t.Frames(2);
    EXPECT_STREQ(t.scene().FindFirst<CanvasControl>()->ShownPanel(), "menu");
    EXPECT_FLOAT_EQ(Time::PauseFactor(), 1);
}

// A content reload (--watch) and the editor's restart go straight into play, as the pause
// panel's restart does; the lost panel's retry and the pause panel's way back show the menu.
TEST_F(Paused, AReloadOrTheEditorsRestartPlaysOnAndThePlayersWayBackShowsTheMenu) {
    Start();
    struct Case {
        const char* what;
        std::function<void()> restart;
        const char* panel;
    } cases[] = {
        {"the editor's restart", [&] { t.engine().RequestRestartIntoPlay(); }, "in-game"},
        {"the lost panel's retry", [&] { LevelManager::Instance()->RestartScene(); }, "menu"},
        {"a content reload", [&] { t.engine().RequestContentReload({"scenes/Level1.json"}); }, "in-game"},
        {"the pause panel's way back", [&] { Pause().BackToMenu(); }, "menu"},
    };
    for (const Case& c : cases) {
        const int loaded = t.engine().ScenesLoaded();
        c.restart();
        t.Frames(3);
        EXPECT_EQ(t.engine().ScenesLoaded(), loaded + 1) << c.what;
        EXPECT_STREQ(t.scene().FindFirst<CanvasControl>()->ShownPanel(), c.panel) << c.what;
        EXPECT_FLOAT_EQ(Time::TimeScale(), c.panel == std::string("menu") ? 0 : 1) << c.what;
        EXPECT_FLOAT_EQ(Time::PauseFactor(), 1) << c.what;
    }
}
