#include "window_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/content_watcher.h"
#include "platform/input/input_driver.h"
#if QW_INSPECTOR
#include "platform/inspector/inspector.h"
#endif
#include "platform/render/renderer.h"
#include "platform/window/controller_rumble.h"
#include "platform/window/window.h"
#include "ui/canvas_control.h"

namespace Quillway::App {

namespace {

constexpr double kMaxFrameTime = 1.0 / 20.0;
// Without vertical sync (some drivers, Xvfb) frames would spin; they are paced to about 60 a second.
constexpr double kMinFrameTime = 1.0 / 60.0;
// While minimised nothing is drawn; the loop only waits for the window to come back.
constexpr double kMinimisedNap = 0.05;
// On a still screen the loop sleeps on the event queue, so the first touch wakes it at once and
// the frame that reads it is drawn.
constexpr double kIdleAfter = StillScreen::kIdleAfter;
constexpr double kIdleFrameTime = StillScreen::kIdleFrameTime;

}  // namespace

float ClampFrameTime(double realSeconds) { return static_cast<float>(std::clamp(realSeconds, 0.0, kMaxFrameTime)); }

bool StillScreen::operator()(Platform::Engine& engine, double now) {
#if QW_INSPECTOR
    if (auto* inspector = engine.FindService<Platform::Inspector>(); inspector && inspector->IsOpen()) return false;
#endif
    // Watched, a reload or its refusal is shown at once.
    if (engine.FindService<Platform::ContentWatcher>()) return false;
    Platform::Scene* scene = engine.ActiveScene();
    auto* canvas = scene ? scene->FindFirst<CanvasControl>() : nullptr;
    std::string panel = canvas ? canvas->ShownPanel() : "";
    if (panel != panel_) {
        panel_ = panel;
        since_ = now;
    }
    if (Platform::Time::PauseFactor() == 0) return true;
    return (panel == "menu" || panel == "win" || panel == "lost") && now - since_ >= kSettleSeconds;
}

FrameSplit SplitFrameTime(double gameSeconds, float nominal) {
    const double game = std::max(0.0, gameSeconds);
    const int count = std::max(1, static_cast<int>(std::lround(game / nominal)));
    return {count, static_cast<float>(game / count)};
}

int RunWindow(Platform::Engine& engine, const Options& options, const WindowFrames& frames) {
    using Clock = std::chrono::steady_clock;
    // The renderer opens the window; input comes before the first scene so that its router exists.
    engine.Service<Platform::Renderer>().Prepare();
    Platform::Window* window = engine.FindService<Platform::Window>();
    if (!window || !window->IsOpen()) {
        std::fprintf(stderr, "quillway: cannot open a window%s%s (use --headless)\n", window ? ": " : "",
                     window ? window->Error().c_str() : "");
        return 1;
    }
    engine.Service<Platform::InputDriver>();
    engine.Service<Platform::ControllerRumble>();
#if QW_INSPECTOR
    engine.Service<Platform::Inspector>();  // closed until F1
#endif

    if (!engine.LoadSceneNow(options.FirstScene())) return 1;

    Platform::Renderer& renderer = engine.Service<Platform::Renderer>();
    Clock::time_point last = Clock::now(), lastEvent = last, start = last;
    StillScreen still;
    window->SdlEvents.Subscribe(&lastEvent, 0, [&lastEvent](const SDL_Event&) { lastEvent = Clock::now(); });
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        window->PumpEvents();
        if (window->CloseRequested()) break;
        Clock::time_point now = Clock::now();
        bool idle = !frames && still(engine, std::chrono::duration<double>(now - start).count()) &&
                    std::chrono::duration<double>(now - lastEvent).count() > kIdleAfter;
        if (!frames) renderer.SetDrawsToWindow(!idle);
        double real = std::chrono::duration<double>(now - last).count();
        last = now;
        bool more = true;
        if (frames)
            more = frames(engine, real);
        else
            engine.RunFrame(ClampFrameTime(real));
        if (!engine.LastLoadError().empty()) return 1;
        if (!more) break;
        if (window->CloseRequested()) break;

        if (window->Minimised() || idle) {
            // An event the frame itself read ends the idle at once.
            if (lastEvent <= now) window->WaitForEvent(idle ? kIdleFrameTime : kMinimisedNap);
            continue;
        }
        auto spent = std::chrono::duration<double>(Clock::now() - now).count();
        if (spent < kMinFrameTime) std::this_thread::sleep_for(std::chrono::duration<double>(kMinFrameTime - spent));
    }
    window->SdlEvents.Unsubscribe(&lastEvent, 0);
    Platform::Log::Info("Window closed");
    return 0;
}

}  // namespace Quillway::App
