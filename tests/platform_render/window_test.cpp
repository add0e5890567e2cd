#include <gtest/gtest.h>

#include <string>

#include <SDL2/SDL.h>

#include "platform/input/input_driver.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "render_scene.h"
#include "support/display.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using namespace Quillway::RenderTest;

namespace {

TEST(WindowLetterbox, KeepsTheAuthoredAspectCentred) {
    struct Case {
        int dw, dh;
        Rect expected;
    };
    const Case cases[] = {
        {540, 960, {{0, 0}, {540, 960}}},      // exact
        {1080, 1920, {{0, 0}, {1080, 1920}}},  // same aspect, bigger
        {1000, 960, {{230, 0}, {770, 960}}},   // wide: bars left and right
        {540, 1200, {{0, 120}, {540, 1080}}},  // tall: bars above and below
        {0, 960, {}},                          // no drawable area
    };
    for (const Case& c : cases) EXPECT_EQ(Window::Letterbox(c.dw, c.dh, 540, 960), c.expected) << c.dw << "x" << c.dh;
}

using Testing::HasDisplay;

// The window tests need an X display; without one they run themselves again inside Xvfb.
TEST(DesktopWindow, RunsWithADisplayOrUnderXvfb) { Testing::RunSuiteUnderXvfb("DesktopWindowOnDisplay"); }

class DesktopWindowOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display (run through DesktopWindow.RunsWithADisplayOrUnderXvfb)";
    }
    static Platform::EngineConfig Windowed() {
        Platform::EngineConfig c;
        c.headless = false;
        return c;
    }
};

TEST_F(DesktopWindowOnDisplay, DrawsTheSceneAndFeedsThePointer) {
    Testing::TestEngine t({}, Windowed());
    InputDriver& input = t.engine().Service<InputDriver>();
    Renderer& renderer = t.engine().Service<Renderer>();
    Window* window = t.engine().FindService<Window>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsOpen()) << window->Error();
    Scene& scene = t.NewScene();
    BasicScene basic(scene);

    t.Frame();
    EXPECT_EQ(renderer.FramesRendered(), 1);  // a window wants every frame
    Vec3 p = basic.camera->WorldToScreenPoint({0, 0.5f, 0});
    CapturedFrame f = renderer.Capture();
    EXPECT_TRUE(Reddish(f.At(static_cast<int>(p.x), static_cast<int>(p.y))));

    Rect pic = window->PictureRect();
    EXPECT_NEAR(pic.Width() / pic.Height(), 540.0f / 960.0f, 0.01f);

    int raw = 0;
    window->SdlEvents.Subscribe(this, 1, [&](const SDL_Event&) { ++raw; });
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window->SdlWindow(), &ww, &wh);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = SDL_GetWindowID(window->SdlWindow());
    e.button.x = ww / 2;
    e.button.y = wh / 4;  // a quarter down from the top: three quarters up the screen
    SDL_PushEvent(&e);
    t.Frames(2);  // read at the end of one frame, applied at the start of the next
    EXPECT_GE(raw, 1);
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_NEAR(input.PointerPosition().x, 270.0f, 3.0f);
    EXPECT_NEAR(input.PointerPosition().y, 720.0f, 3.0f);
    window->SdlEvents.Unsubscribe(this, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    t.Frame();
    EXPECT_TRUE(window->CloseRequested());
}

// Closing the window ends the GL's workers with it: none is left running at exit.
TEST_F(DesktopWindowOnDisplay, ClosingTheWindowEndsTheDriversThreads) {
    const int before = ThreadsOfThisProcess();
    {
        Testing::TestEngine t({}, Windowed());
        Renderer& renderer = t.engine().Service<Renderer>();
        BasicScene basic(t.NewScene());
        t.Frames(2);
        ASSERT_EQ(renderer.FramesRendered(), 2) << renderer.LastError();
        EXPECT_GT(ThreadsOfThisProcess(), before);
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

// The screen follows the window's shape: a portrait window from 9:16 to 9:21 is filled by a
// screen of the authored width grown taller, whose camera keeps the authored width in view (a
// point on the right edge stays there, the middle row in the middle); a squarer or a taller
// window letterboxes the nearest of those shapes.
TEST_F(DesktopWindowOnDisplay, TheScreenFollowsTheWindowsShape) {
    Testing::TestEngine t({}, Windowed());
    Engine& engine = t.engine();
    engine.Service<Renderer>();  // opens the window
    Window* window = engine.FindService<Window>();
    ASSERT_TRUE(window && window->IsOpen());
    BasicScene basic(t.NewScene());
    t.Frame();
    ASSERT_EQ(engine.ScreenHeight(), 960);
    const Vec3 edge = basic.camera->ScreenPointToRay({540, 480}).GetPoint(12);
    struct Case {
        int w, h, screenHeight;
        bool filled;
    };
    const Case cases[] = {
        {324, 720, 1200, true},   // 9:20
        {360, 640, 960, true},    // 9:16, as authored
        {600, 600, 960, false},   // square: bars left and right
        {288, 720, 1260, false},  // 9:22.5, beyond 9:21: bars above and below
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(window->SdlWindow(), c.w, c.h);
        for (int i = 0; i < 60 && (window->DrawableWidth() != c.w || window->DrawableHeight() != c.h); ++i) t.Frame();
        ASSERT_EQ(window->DrawableHeight(), c.h) << c.w << "x" << c.h;
        t.Frame();
        EXPECT_EQ(engine.ScreenWidth(), 540) << c.w << "x" << c.h;
        EXPECT_EQ(engine.ScreenHeight(), c.screenHeight) << c.w << "x" << c.h;
        const Rect pic = window->PictureRect();
        EXPECT_EQ(pic.Width() >= c.w - 1 && pic.Height() >= c.h - 1, c.filled) << c.w << "x" << c.h;
        const Vec3 seen = basic.camera->WorldToScreenPoint(edge);
        EXPECT_NEAR(seen.x, 540, 0.5f) << c.w << "x" << c.h;
        EXPECT_NEAR(seen.y, engine.ScreenHeight() / 2.0f, 0.5f) << c.w << "x" << c.h;
    }
}

}  // namespace
