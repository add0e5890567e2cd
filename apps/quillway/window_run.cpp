#include "window_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/core/log.h"
#include "platform/input/input_driver.h"
#if QW_INSPECTOR
#include "platform/inspector/inspector.h"
#endif
#include "platform/render/renderer.h"
#include "platform/window/controller_rumble.h"
#include "platform/window/window.h"

namespace Quillway::App {

namespace {

constexpr double kMaxFrameTime = 1.0 / 20.0;
// Without vertical sync (some drivers, Xvfb) frames would spin; they are paced to about 60 a second.
constexpr double kMinFrameTime = 1.0 / 60.0;
// While minimised nothing is drawn; the loop only waits for the window to come back.
constexpr auto kMinimisedNap = std::chrono::milliseconds(50);

}  // namespace

float ClampFrameTime(double realSeconds) { return static_cast<float>(std::clamp(realSeconds, 0.0, kMaxFrameTime)); }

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

    Clock::time_point last = Clock::now();
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        window->PumpEvents();
        if (window->CloseRequested()) break;
        Clock::time_point now = Clock::now();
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

        if (window->Minimised()) {
            std::this_thread::sleep_for(kMinimisedNap);
            continue;
        }
        auto spent = std::chrono::duration<double>(Clock::now() - now).count();
        if (spent < kMinFrameTime) std::this_thread::sleep_for(std::chrono::duration<double>(kMinFrameTime - spent));
    }
    Platform::Log::Info("Window closed");
    return 0;
}

}  // namespace Quillway::App
