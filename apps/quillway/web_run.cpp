#ifdef __EMSCRIPTEN__
#include "web_run.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "autoplay/auto_player.h"
#include "autoplay/screen_finger.h"
#include "autoplay_run.h"
#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/render/renderer.h"
#include "platform/services/haptics.h"
#include "platform/services/settings_store.h"
#include "platform/window/window.h"
#include "ui/canvas_control.h"
#include "ui/pause_control.h"
#include "window_run.h"

namespace Quillway::App {

namespace {

using Clock = std::chrono::steady_clock;

struct WebRun {
    std::unique_ptr<Platform::Engine> engine;
    Options options{};
    Platform::Window* window = nullptr;
    std::unique_ptr<AutoplaySteps> autoplay;
    Clock::time_point last, start, lastEvent;
    StillScreen still;
    std::string panel;
    int scenesLoaded = 0;
    bool drawn = false;
    bool playing = false;
};

WebRun* run = nullptr;

// What a watcher of the page would notice, for the page's script and its tests.
void Report(WebRun& r) {
    if (!r.drawn) {
        r.drawn = true;
        EM_ASM({
            if (Module.quillwayFirstFrame) Module.quillwayFirstFrame();
        });
    }
    Platform::Scene* scene = r.engine->ActiveScene();
    auto* canvas = scene ? scene->FindFirst<CanvasControl>() : nullptr;
    if (canvas && r.engine->ScenesLoaded() != r.scenesLoaded) {
        r.scenesLoaded = r.engine->ScenesLoaded();
        std::printf("level shown: %d (%s)\n", r.engine->Service<Platform::SettingsStore>().GetInt("NumLevel"),
                    scene->Name().c_str());
    }
    std::string shown = canvas ? canvas->ShownPanel() : "";
    // A level being played, not paused: the page keeps the screen awake and guards Back then.
    auto* pause = scene ? scene->FindFirst<PauseControl>() : nullptr;
    const bool playing = shown == "in-game" && !(pause && pause->IsPaused());
    if (playing != r.playing) {
        r.playing = playing;
        EM_ASM(
            {
                if (Module.quillwayPlaying) Module.quillwayPlaying($0);
            },
            playing);
    }
    if (shown == r.panel) return;
    r.panel = shown;
    if (!shown.empty()) std::printf("panel shown: %s\n", shown.c_str());
    std::fflush(stdout);
}

void Frame(void*) {
    WebRun& r = *run;
    if (r.autoplay) {
        if (!r.autoplay->Step()) {
            int code = r.autoplay->ExitCode();
            r.autoplay.reset();
            emscripten_cancel_main_loop();
            EM_ASM(
                {
                    if (Module.quillwayEnded) Module.quillwayEnded($0);
                },
                code);
            return;
        }
        Report(r);
        return;
    }
    r.window->PumpEvents();
    Clock::time_point now = Clock::now();
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // A still screen draws nothing (the page keeps its last picture) and runs a few times a second.
    const bool idle =
        r.still(*r.engine, seconds(now - r.start)) && seconds(now - r.lastEvent) > StillScreen::kIdleAfter;
    r.engine->Service<Platform::Renderer>().SetDrawsToWindow(!idle);
    if (idle && seconds(now - r.last) < StillScreen::kIdleFrameTime) return;
    float dt = ClampFrameTime(std::chrono::duration<double>(now - r.last).count());
    r.last = now;
    r.engine->RunFrame(dt);
    Report(r);
}

// The browser runs no animation frame while the page is hidden, so the window event SDL's own
// listener (registered before this one) has just queued would wait for the page to come back:
// reading it now pauses the game and saves at once, as a hidden desktop window does.
EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent*, void*) {
    if (run && run->window) run->window->PumpEvents();
    return EM_FALSE;
}

}  // namespace

int RunWeb(std::unique_ptr<Platform::Engine> engine, const Options& options) {
    run = new WebRun;  // lives as long as the page
    run->engine = std::move(engine);
    run->options = options;
    Platform::Engine& e = *run->engine;
    run->window = &e.Service<Platform::Window>();
    e.Service<Platform::Renderer>();
    if (!run->window->IsOpen()) {
        std::fprintf(stderr, "quillway: cannot open a window: %s\n", run->window->Error().c_str());
        return 1;
    }
    e.Service<Platform::InputDriver>();
    // The phone's vibration motor, where the browser has one; the switch is the service's own.
    e.Service<Platform::Haptics>().SetDevice([](Platform::HapticPattern, const Platform::HapticPulse& pulse) {
        return EM_ASM_INT({ return Module.quillwayVibrate ? Module.quillwayVibrate($0) : 0; }, pulse.milliseconds) != 0;
    });
    if (options.autoplay) {
        run->autoplay = std::make_unique<AutoplaySteps>(e, run->options);
    } else if (!e.LoadSceneNow(options.FirstScene())) {
        return 1;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
    run->last = run->start = run->lastEvent = Clock::now();
    run->window->SdlEvents.Subscribe(run, 0, [](const SDL_Event&) { run->lastEvent = Clock::now(); });
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
    return 0;
}

}  // namespace Quillway::App

// The route the game's own route finder draws in the active scene, as page coordinates (CSS
// pixels from the canvas's top left), as JSON: [[x, y], ...]; [] when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillway_route() {
    using namespace Quillway;
    static std::string json;
    json = "[";
    if (App::run && App::run->engine->ActiveScene()) {
        Autoplay::AutoPlayer planner(*App::run->engine);
        auto points = planner.ScreenRoute(*App::run->engine->ActiveScene());
        for (size_t i = 0; i < points.size(); ++i) {
            Vec2 p = App::run->window->ScreenToWindow(points[i]);
            char item[64];
            std::snprintf(item, sizeof item, "%s[%.1f,%.1f]", i ? "," : "", p.x, p.y);
            json += item;
        }
    }
    json += "]";
    return json.c_str();
}

// How far this frame a finger aiming the allies moves sideways, in page pixels, as JSON; "" when
// there is nothing to aim at.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillway_aim() {
    using namespace Quillway;
    static std::string json;
    json.clear();
    Platform::Scene* scene = App::run ? App::run->engine->ActiveScene() : nullptr;
    if (!scene) return json.c_str();
    Autoplay::AutoPlayer planner(*App::run->engine);
    if (auto step = planner.AimStep(*scene)) {
        float dx = App::run->window->ScreenToWindow({*step, 0}).x - App::run->window->ScreenToWindow({0, 0}).x;
        char item[32];
        std::snprintf(item, sizeof item, "%.2f", dx);
        json = item;
    }
    return json.c_str();
}

// The page's word on its browser storage (none, blocked, full), shown on the menu; "" once saving
// works again.
extern "C" EMSCRIPTEN_KEEPALIVE void quillway_storage_trouble(const char* line) {
    if (Quillway::App::run)
        Quillway::App::run->engine->Service<Quillway::Platform::SettingsStore>().ReportTrouble(line);
}

// The line the menu shows about storage ("" while saving works), for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillway_storage_said() {
    static std::string line;
    line = Quillway::App::run ? Quillway::App::run->engine->Service<Quillway::Platform::SettingsStore>().Trouble() : "";
    return line.c_str();
}

// The browser's Back: pauses a level being played; 1 when it did (the page then stays), else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int quillway_pause() {
    using namespace Quillway;
    Platform::Scene* scene = App::run ? App::run->engine->ActiveScene() : nullptr;
    auto* pause = scene ? scene->FindFirst<PauseControl>() : nullptr;
    if (!pause || pause->IsPaused()) return 0;
    pause->Pause();
    return pause->IsPaused() ? 1 : 0;
}

// The page coordinates of the centre of the button bound to that method ("LevelStart",
// "LoadNextLevel"), as JSON [x, y]; "" when no such button is shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillway_button(const char* method) {
    using namespace Quillway;
    static std::string json;
    json.clear();
    Platform::Scene* scene = App::run ? App::run->engine->ActiveScene() : nullptr;
    if (Platform::Button* b = scene ? Autoplay::ScreenFinger::FindButton(*scene, method) : nullptr) {
        Vec2 p = App::run->window->ScreenToWindow(Autoplay::ScreenFinger::CenterOf(*b));
        char item[64];
        std::snprintf(item, sizeof item, "[%.1f,%.1f]", p.x, p.y);
        json = item;
    }
    return json.c_str();
}
#endif
