#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include <SDL2/SDL.h>

#include "autoplay/screen_finger.h"
#include "character/enemy_runner_presenter.h"
#include "flow/level_manager.h"
#include "path/start_segment_point.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input_driver.h"
#include "platform/input/input_script.h"
#include "platform/physics/capsule_collider.h"
#if QW_INSPECTOR
#include "platform/inspector/inspector.h"
#endif
#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/services/haptics.h"
#include "platform/services/settings_store.h"
#include "platform/window/controller_rumble.h"
#include "platform/window/window.h"
#include "quillway/session_tools.h"
#include "quillway/window_run.h"
#include "support/display.h"
#include "support/temp_content.h"
#include "support/test_engine.h"
#include "ui/canvas_control.h"
#include "virtual_controller.h"

using namespace Quillway::Platform;
using Quillway::Vec2;
using Quillway::Vec3;

namespace {

using Quillway::Testing::HasDisplay;

}  // namespace

TEST(ClampFrameTime, KeepsRealTimeButCutsStallsAndClockSteps) {
    struct Case {
        double real;
        // Frame times above 0.05 are cut to 0.05, so a stall of 0.3 or 10 seconds moves the game
        // by one short step, and a clock that went back by 0.01 gives 0 rather than a negative
        // time.
        float handed;
    } cases[] = {{1.0 / 60, 1.0f / 60}, {0.05, 0.05f}, {0.3, 0.05f}, {10, 0.05f}, {0, 0}, {-0.01, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Quillway::App::ClampFrameTime(c.real), c.handed) << c.real;
}

// Window autoplay fills each picture's time with frames of one length near 1/60 s: as many as
// the time holds, rounded, and every one the same.
TEST(SplitFrameTime, ShareAPicturesTimeEvenly) {
    struct Case {
        double game;
        int count;
    } cases[] = {{1.0 / 60, 1}, {0.0155, 1}, {0.024, 1}, {0.026, 2}, {0.045, 3}, {0.4, 24}, {0, 1}};
    for (const Case& c : cases) {
        const auto split = Quillway::App::SplitFrameTime(c.game, 1.0f / 60);
        EXPECT_EQ(split.count, c.count) << c.game;
        EXPECT_NEAR(split.count * split.seconds, c.game, 1e-6) << c.game;  // no time kept back
    }
}

// The game's window needs an X display; without one this runs the window tests again inside Xvfb.
TEST(GameWindow, RunsWithADisplayOrUnderXvfb) { Quillway::Testing::RunSuiteUnderXvfb("GameWindowOnDisplay"); }

namespace {

// Runs a step of the test at the start of every frame of the window loop.
struct FrameHook : EngineService {
    explicit FrameHook(Engine&) {}
    std::function<void(Engine&)> step;
    // The step is empty before a test sets it and after the run, and calling an empty
    // std::function would throw.
    void BeginFrame(Engine& e) override {
        if (step) step(e);
    }
};

// SDL copies the event into its queue, so the address of this by-value parameter need not outlive
// the call.
void Push(SDL_Event e) { SDL_PushEvent(&e); }

// Window coordinates (top-left origin, as SDL reports them) of a point of the game's screen.
Vec2 ScreenToWindow(const Window& w, Engine& engine, Vec2 s) {
    // The point is scaled into the picture's rectangle in drawable pixels, then divided by the
    // pixels per window unit, and y is flipped because the picture counts from the bottom. With a
    // 540 by 960 screen, a 900 by 600 window of the same drawable size and a picture from (281.25,
    // 0) to (618.75, 600), the point (270, 720) lands at pixel (450, 450) and so at window
    // position (450, 150).
    Rect r = w.PictureRect();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w.SdlWindow(), &ww, &wh);
    // Drawable pixels and window units differ on high-density displays, so the ratio is taken for
    // each axis.
    float kx = static_cast<float>(w.DrawableWidth()) / static_cast<float>(ww);
    float ky = static_cast<float>(w.DrawableHeight()) / static_cast<float>(wh);
    float px = r.min.x + s.x / static_cast<float>(engine.ScreenWidth()) * r.Width();
    float py = r.min.y + s.y / static_cast<float>(engine.ScreenHeight()) * r.Height();
    return {px / kx, (static_cast<float>(w.DrawableHeight()) - py) / ky};
}

// Builds a left button press or release; a type other than SDL_MOUSEBUTTONDOWN gets the released
// state. Fractions of the position are cut off.
SDL_Event Mouse(const Window& w, Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(w.SdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    return e;
}

SDL_Event WindowEvent(const Window& w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w.SdlWindow());
    e.window.event = what;
    return e;
}

// Gives an empty string while there is no scene or canvas, so the steps can ask on any frame.
// Callers wrap the result in std::string to compare the text and not the pointers.
const char* Panel(Engine& e) {
    auto* canvas = e.ActiveScene() ? e.ActiveScene()->FindFirst<CanvasControl>() : nullptr;
    return canvas ? canvas->ShownPanel() : "";
}

class GameWindowOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so no window is opened without
        // a display.
        if (!HasDisplay()) GTEST_SKIP() << "no display (run through GameWindow.RunsWithADisplayOrUnderXvfb)";
    }
    static EngineConfig Windowed() {
        EngineConfig c;
        c.headless = false;
        return c;
    }
};

}  // namespace

// What a player does: the game boots into the first level, the window is made wide, PLAY is
// clicked with the mouse (a controller rumbles), the window is minimised and restored (the game
// freezes; the flow's scale thaws, but the game stays paused until P is pressed), and the window
// is closed.
TEST_F(GameWindowOnDisplay, BootsIntoLevel1StartsByAClickAndClosesCleanly) {
    // Declared before the engine, so the pad is attached when the engine starts and is destroyed
    // after it.
    WindowTest::VirtualController pad;
    Quillway::Testing::TestEngine t({}, Windowed());
    Engine& engine = t.engine();
    LogCapture log;

    enum class Step { Boot, Resize, Press, Release, Started, Minimise, Minimised, Restore, Restored, Resumed, Quit };
    Step step = Step::Boot;
    // frames counts the hook's calls over the whole run, waited those since the last change of
    // step.
    int frames = 0, level1Frames = 0, waited = 0;
    // Starting at -1, which no check below accepts, makes a step that was never reached show up as
    // a failure.
    float scaleMinimised = -1, scaleRestored = -1, pauseRestored = -1, pauseResumed = -1;
    Rect wideRect;
    FrameHook& hook = engine.Service<FrameHook>();
    hook.step = [&](Engine& e) {
        ++frames;
        ++waited;
        Window& w = *e.FindService<Window>();
        bool inLevel = e.ActiveScene() && e.ActiveScene()->Name() == "Level1";
        if (inLevel) ++level1Frames;
        // Changes the step and restarts the wait. As waited is raised at the top of the hook, a
        // test for 3 is met on the third frame after the change.
        auto next = [&](Step s) {
            step = s;
            waited = 0;
        };
        switch (step) {
            case Step::Boot:
                // A few frames in the level go by first, so the resize meets a menu that is
                // already running.
                if (inLevel && std::string(Panel(e)) == "menu" && level1Frames > 5) {
                    SDL_SetWindowSize(w.SdlWindow(), 900, 600);
                    next(Step::Resize);
                }
                break;
            case Step::Resize:
                // Gives up waiting after 30 frames, since a window manager may not grant the size.
                // The aspect check after the run is then passed over, because the width is not
                // 900.
                if (w.DrawableWidth() == 900 || waited > 30) {
                    wideRect = w.PictureRect();
                    next(Step::Press);
                }
                break;
            case Step::Press: {
                Button* play = Quillway::Autoplay::ScreenFinger::FindButton(*e.ActiveScene(), "LevelStart");
                Push(Mouse(w, SDL_MOUSEBUTTONDOWN,
                           ScreenToWindow(w, e, Quillway::Autoplay::ScreenFinger::CenterOf(*play))));
                next(Step::Release);
                break;
            }
            case Step::Release:
                // The button is held down over several frames, and its place is worked out again
                // for the release.
                if (waited == 3) {
                    Button* play = Quillway::Autoplay::ScreenFinger::FindButton(*e.ActiveScene(), "LevelStart");
                    Push(Mouse(w, SDL_MOUSEBUTTONUP,
                               ScreenToWindow(w, e, Quillway::Autoplay::ScreenFinger::CenterOf(*play))));
                    next(Step::Started);
                }
                break;
            case Step::Started:
                if (std::string(Panel(e)) == "in-game" && waited > 3) next(Step::Minimise);
                break;
            case Step::Minimise:
                // Only the event is pushed; the window itself is not minimised, so this tests the
                // game's answer to the notice.
                Push(WindowEvent(w, SDL_WINDOWEVENT_MINIMIZED));
                next(Step::Minimised);
                break;
            case Step::Minimised:
                if (waited == 3) {
                    scaleMinimised = Time::TimeScale();
                    Push(WindowEvent(w, SDL_WINDOWEVENT_RESTORED));
                    next(Step::Restored);
                }
                break;
            case Step::Restored:
                if (waited == 3) {
                    // Both values are read before P is pressed: the scale should have thawed while
                    // the pause factor still holds the game.
                    scaleRestored = Time::TimeScale();
                    pauseRestored = Time::PauseFactor();
                    SDL_Event key{};
                    key.type = SDL_KEYDOWN;
                    key.key.keysym.sym = SDLK_p;
                    key.key.windowID = SDL_GetWindowID(w.SdlWindow());
                    Push(key);
                    // The same event can be reused for the release, because Push has already
                    // copied the press.
                    key.type = SDL_KEYUP;
                    Push(key);
                    next(Step::Resumed);
                }
                break;
            case Step::Resumed:
                if (waited == 3) {
                    pauseResumed = Time::PauseFactor();
                    next(Step::Quit);
                }
                break;
            // The step stays here until the loop ends, so finding it at Quit after the run proves
            // that the earlier steps were all passed.
            case Step::Quit: {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                Push(quit);
                break;
            }
            default: break;
        }
    };

    Quillway::App::Options options;
    options.frames = 900;  // a bound in case a step never happens; the run should end by the close
    int rc = Quillway::App::RunWindow(engine, options);
    // The lambda refers to locals of this test, so it is dropped once the loop no longer needs it.
    hook.step = nullptr;

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(step, Step::Quit) << "the run ended early, at frame " << frames;
    EXPECT_LT(frames, 900) << "the close did not end the run";
    Window* w = engine.FindService<Window>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->CloseRequested());
    EXPECT_GT(level1Frames, 10);
    EXPECT_GT(engine.Service<Renderer>().FramesRendered(), 10);

    // The wide window keeps the authored aspect, centred between bars.
    if (wideRect.Width() > 0 && w->DrawableWidth() == 900) {
        // The authored shape is 540 by 960, or 0.5625, so a picture 600 high should be about 337.5
        // wide, with its centre at half of 900.
        EXPECT_NEAR(wideRect.Width() / wideRect.Height(), 540.0f / 960.0f, 0.01f);
        EXPECT_NEAR(wideRect.Center().x, 450, 1);
    }
    EXPECT_EQ(scaleMinimised, 0.0f);
    EXPECT_EQ(scaleRestored, 1.0f);
    EXPECT_EQ(pauseRestored, 0.0f);
    EXPECT_EQ(pauseResumed, 1.0f);
    EXPECT_TRUE(log.Contains("Start", LogLevel::Info));
    // SDL may be unable to attach a virtual pad here; the rest of the test holds without one.
    if (pad.Attached()) {
        ASSERT_GE(pad.Rumbles().size(), 1u) << "the start's haptic pattern did not reach the controller";
        EXPECT_NEAR(pad.Rumbles()[0].first, Haptics::PulseOf(HapticPattern::Success).lowFrequency * 65535, 1);
    }

    // The HUD's top bar is on the last picture: white over the level.
    CapturedFrame f = engine.Service<Renderer>().Capture();
    ASSERT_FALSE(f.Empty());
    Quillway::Color4 bar = f.At(270, 906);
    // Full white sums to 3, so 2.5 asks for a nearly white pixel.
    EXPECT_GT(bar.r + bar.g + bar.b, 2.5f) << bar.r << " " << bar.g << " " << bar.b;
}

TEST_F(GameWindowOnDisplay, ARefusedSceneEndsTheRunWithAnError) {
    Quillway::Testing::TestEngine t({}, Windowed());
    Quillway::App::Options options;
    options.scene = "NoSuchScene";
    // Bounds the run in case the scene is not refused.
    options.frames = 5;
    LogCapture log;
    EXPECT_EQ(Quillway::App::RunWindow(t.engine(), options), 1);
}

namespace {

// The state carries the left button as held, which makes the motion a drag and not a hover.
SDL_Event Motion(const Window& w, Vec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w.SdlWindow());
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
    return e;
}

}  // namespace

// A window session of a scripted finger (PLAY clicked, then a drag from the start marker) under
// real frame times, recorded, replays headless from its header to the same state hash.
TEST_F(GameWindowOnDisplay, ARecordedSessionReplaysHeadlessToTheSameState) {
    Quillway::Testing::TempContent dir;
    const auto file = dir.Root() / "session.txt";
    std::string windowHash;
    {
        Quillway::Testing::TestEngine t({}, Windowed());
        Engine& engine = t.engine();
        LogCapture log;
        Quillway::App::Options options;
        options.scene = "Level1";
        options.frames = 400;
        options.recordFile = file.string();
        Quillway::App::SessionTools session;
        std::string error;
        ASSERT_TRUE(session.Start(engine, options, error)) << error;

        int started = -1, frame = 0;
        Vec2 from, to;
        FrameHook& hook = engine.Service<FrameHook>();
        hook.step = [&](Engine& e) {
            ++frame;
            Window& w = *e.FindService<Window>();
            Scene* scene = e.ActiveScene();
            if (!scene) return;
            if (started < 0 && std::string(Panel(e)) == "menu" && frame > 3) {
                Button* play = Quillway::Autoplay::ScreenFinger::FindButton(*scene, "LevelStart");
                Vec2 at = ScreenToWindow(w, e, Quillway::Autoplay::ScreenFinger::CenterOf(*play));
                Push(Mouse(w, SDL_MOUSEBUTTONDOWN, at));
                Push(Mouse(w, SDL_MOUSEBUTTONUP, at));  // both in one frame: the driver spreads them
                started = frame;
            }
            if (started < 0) return;
            const int t = frame - started;
            if (t == 10) {
                auto* start = scene->FindFirst<Quillway::Path::StartSegmentPoint>();
                Camera* camera = Camera::Main(*scene);
                ASSERT_TRUE(start && camera);
                Quillway::Vec3 s = camera->WorldToScreenPoint(start->Object().GetTransform().Position());
                from = ScreenToWindow(w, e, {s.x, s.y});
                to = {from.x, from.y - 120};
                Push(Mouse(w, SDL_MOUSEBUTTONDOWN, from));
            } else if (t > 10 && t <= 30) {
                float k = static_cast<float>(t - 10) / 20;
                Push(Motion(w, from + (to - from) * k));
            } else if (t == 31) {
                Push(Mouse(w, SDL_MOUSEBUTTONUP, to));
            } else if (t == 40) {
                Push(WindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST));  // the game pauses
            } else if (t == 60) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                Push(quit);
            }
        };
        EXPECT_EQ(Quillway::App::RunWindow(engine, options), 0);
        hook.step = nullptr;
        EXPECT_TRUE(session.Finish(engine, options));
        ASSERT_GT(started, 0) << "PLAY was never shown";
        windowHash = Quillway::App::StateHashLine(engine);
    }

    std::string error;
    auto script = InputScript::Load(file, error);
    ASSERT_TRUE(script) << error;
    Quillway::Testing::TestEngine t;
    Engine& engine = t.engine();
    for (auto& [key, value] : script->SessionHeader().store) engine.Service<SettingsStore>().SetInt(key, value);
    engine.Service<InputDriver>();
    ASSERT_TRUE(engine.LoadSceneNow(script->SessionHeader().scene));
    for (long long frame = 0; frame < script->EndFrame(); ++frame) {
        script->Apply(frame, engine.Service<InputDriver>(),
                      [&](const InputScript::Step& s) { Quillway::App::SessionTools::ApplyAppStep(engine, s); });
        engine.RunFrame(script->FrameTime(frame, 1.0f / 60));
    }
    EXPECT_EQ(Quillway::App::StateHashLine(engine), windowHash);
    EXPECT_EQ("state hash " + script->ClosingHash(), windowHash);
    // The drag reached the game: the route's drawing began, so the hash covers real play.
    EXPECT_NE(std::string(Panel(engine)), "menu");
}

#if QW_INSPECTOR
// The inspector over Level1's menu: opened it draws over the picture, closed the picture is as
// before; a field written through it changes the object; pause and a step move the game by one
// 1/60 s frame only; a quick click reaches it; its restart plays on.
TEST_F(GameWindowOnDisplay, TheInspectorDrawsWhenOpenAndEditsTheObject) {
    Quillway::Testing::TestEngine t({}, Windowed());
    Engine& engine = t.engine();
    LogCapture log;
    Renderer& renderer = engine.Service<Renderer>();
    renderer.Prepare();
    ASSERT_TRUE(engine.FindService<Window>() && engine.FindService<Window>()->IsOpen());
    Inspector& inspector = engine.Service<Inspector>();
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    t.Frames(5);

    CapturedFrame closed = renderer.Capture();
    inspector.SetOpen(true);
    auto* runner = engine.ActiveScene()->FindFirst<Quillway::Character::EnemyRunnerPresenter>();
    ASSERT_NE(runner, nullptr);
    inspector.Select(&runner->Object());
    renderer.Capture();  // the interface lays itself out on its first frame
    CapturedFrame open = renderer.Capture();
    inspector.SetOpen(false);
    CapturedFrame closedAgain = renderer.Capture();
    ASSERT_FALSE(closed.Empty());
    ASSERT_EQ(open.rgba.size(), closed.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < open.rgba.size(); ++i) differing += open.rgba[i] != closed.rgba[i];
    EXPECT_GT(differing, open.rgba.size() / 20) << "the open inspector is not on the picture";
    EXPECT_EQ(closedAgain.rgba, closed.rgba) << "the closed inspector still draws";

    // A click on the picture selects the character under it, the ground beside it, or nothing.
    Camera& eye = *Camera::Main(*engine.ActiveScene());
    const Vec3 onRunner = eye.WorldToScreenPoint(runner->GetTransform().Position() + Vec3{0, 1, 0});
    EXPECT_EQ(inspector.PickAt({onRunner.x, onRunner.y}), &runner->Object());
    EXPECT_EQ(inspector.Selected(), &runner->Object());
    const Vec3 sky = eye.WorldToScreenPoint(eye.GetTransform().Position() + eye.GetTransform().Forward() * 5 +
                                            eye.GetTransform().Up() * 100);
    EXPECT_EQ(inspector.PickAt({sky.x, sky.y}), nullptr);
    EXPECT_EQ(inspector.Selected(), nullptr);
    inspector.Select(&runner->Object());

    auto* capsule = runner->Object().GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(Inspector::SetField(*capsule, "radius", 0.75), "");
    EXPECT_FLOAT_EQ(capsule->radius, 0.75f);
    EXPECT_NE(Inspector::SetField(*capsule, "radius", "wide"), "");
    EXPECT_FLOAT_EQ(capsule->radius, 0.75f) << "a refused value changed the field";
    EXPECT_NE(Inspector::SetField(*capsule, "noSuchField", 1), "");

    Time::SetTimeScale(1);
    inspector.SetPaused(true);
    const double frozen = Time::GameTime();
    t.Frames(3);
    EXPECT_EQ(Time::GameTime(), frozen);
    // A step is one 1/60 s frame, however long the window's frames take.
    inspector.StepOneFrame();
    t.Frames(3, 0.032f);
    EXPECT_NEAR(Time::GameTime() - frozen, 1.0 / 60, 1e-6);
    inspector.SetPaused(false);
    EXPECT_EQ(Time::PauseFactor(), 1.0f);

    // A click whose press and release both come between two frames still presses the panel's
    // first button (Pause).
    inspector.SetOpen(true);
    t.Frames(2);
    Window& w = *engine.FindService<Window>();
    const Vec2 pause = ScreenToWindow(w, engine, {28, static_cast<float>(engine.ScreenHeight()) - 36});
    Push(Mouse(w, SDL_MOUSEBUTTONDOWN, pause));
    Push(Mouse(w, SDL_MOUSEBUTTONUP, pause));
    t.Frames(3);
    EXPECT_TRUE(inspector.Paused()) << "the quick click was lost";

    // The panel's restart goes straight into the level, unpaused.
    inspector.RestartLevel();
    t.Frames(3);
    EXPECT_FALSE(inspector.Paused());
    EXPECT_EQ(Time::PauseFactor(), 1.0f);
    EXPECT_EQ(std::string(Panel(engine)), "in-game");
    inspector.SetOpen(false);
}
#endif

// Left alone on a still screen (the title menu, an end panel once its count is done), the loop
// sleeps and draws nothing; a touch that comes while it sleeps wakes it, and the frames that read
// the press and the release are drawn.
TEST_F(GameWindowOnDisplay, AnIdleStillScreenSleepsAndAnswersTheFirstTouchOnTheNextFrame) {
    struct Case {
        const char* panel;
        void (*reach)();     // from the menu to the panel
        const char* button;  // the method of the button the touch presses
    } cases[] = {
        {"menu", nullptr, "LevelStart"},
        {"win",
         [] {
             LevelManager::Instance()->LevelStart();
             LevelManager::Instance()->LevelWin();
         },
         "LoadNextLevel"},
        {"lost",
         [] {
             LevelManager::Instance()->LevelStart();
             LevelManager::Instance()->LevelLost();
         },
         "RestartScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        using Clock = std::chrono::steady_clock;
        Quillway::Testing::TestEngine t({}, Windowed());
        Engine& engine = t.engine();
        Renderer& renderer = engine.Service<Renderer>();
        enum class Step { Boot, Reach, Settle, Measure, Touch, Answered, Quit };
        Step step = Step::Boot;
        Clock::time_point since;
        std::clock_t cpuFrom = 0;
        int drawnFrom = 0, drawnAsleep = -1, framesAfterTouch = 0, drawnAtTouch = 0, drawnAtAnswer = 0;
        double cpuShare = -1;
        std::atomic<bool> touched{false};
        std::thread finger;
        FrameHook& hook = engine.Service<FrameHook>();
        hook.step = [&](Engine& e) {
            Window& w = *e.FindService<Window>();
            double elapsed = std::chrono::duration<double>(Clock::now() - since).count();
            switch (step) {
                case Step::Boot:
                    if (std::string(Panel(e)) != "menu") break;
                    if (c.reach) c.reach();
                    step = Step::Reach;
                    break;
                case Step::Reach:
                    if (std::string(Panel(e)) == c.panel) {
                        since = Clock::now();
                        step = Step::Settle;
                    }
                    break;
                case Step::Settle:
                    if (elapsed > Quillway::App::StillScreen::kSettleSeconds + 1.0) {
                        since = Clock::now();
                        cpuFrom = std::clock();
                        drawnFrom = renderer.FramesRendered();
                        step = Step::Measure;
                    }
                    break;
                case Step::Measure:
                    if (elapsed >= 1.0) {
                        cpuShare = static_cast<double>(std::clock() - cpuFrom) / CLOCKS_PER_SEC / elapsed;
                        drawnAsleep = renderer.FramesRendered() - drawnFrom;
                        drawnAtTouch = renderer.FramesRendered();
                        Vec2 at = ScreenToWindow(
                            w, e,
                            Quillway::Autoplay::ScreenFinger::CenterOf(
                                *Quillway::Autoplay::ScreenFinger::FindButton(*e.ActiveScene(), c.button)));
                        // From another thread, while the loop waits on the queue, as a real touch comes.
                        finger = std::thread([&touched, &w, at] {
                            std::this_thread::sleep_for(std::chrono::milliseconds(60));
                            touched = true;
                            Push(Mouse(w, SDL_MOUSEBUTTONDOWN, at));
                            Push(Mouse(w, SDL_MOUSEBUTTONUP, at));
                        });
                        step = Step::Touch;
                    }
                    break;
                case Step::Touch:
                    if (touched) ++framesAfterTouch;
                    if (std::string(Panel(e)) != c.panel || framesAfterTouch > 10) {
                        drawnAtAnswer = renderer.FramesRendered();
                        step = Step::Answered;
                    }
                    break;
                case Step::Answered: {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    Push(quit);
                    step = Step::Quit;
                    break;
                }
                default: break;
            }
        };
        Quillway::App::Options options;
        options.frames = 3000;
        EXPECT_EQ(Quillway::App::RunWindow(engine, options), 0);
        hook.step = nullptr;
        if (finger.joinable()) finger.join();

        ASSERT_EQ(step, Step::Quit);
        EXPECT_EQ(drawnAsleep, 0) << "the still screen was drawn again";
        EXPECT_GE(cpuShare, 0);
        EXPECT_LT(cpuShare, 0.05) << "the sleeping loop used " << cpuShare * 100 << " % of a core";
        // The first frame after the touch reads the press, the second the release; the third shows
        // what the button did. Every one of them was drawn.
        EXPECT_LE(framesAfterTouch, 3) << "the touch was answered late";
        EXPECT_EQ(drawnAtAnswer - drawnAtTouch, framesAfterTouch - 1);
    }
}
