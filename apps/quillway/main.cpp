#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "autoplay/screen_finger.h"
#include "autoplay_run.h"
#include "flow/level_loader.h"
#include "flow/start_game.h"
#include "model/game_sounds.h"
#include "options.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_recipe.h"
#include "platform/content/content_database.h"
#include "platform/core/log.h"
#include "platform/editor/edit_script.h"
#include "platform/engine/content_watcher.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/input/input_script.h"
#include "platform/render/renderer.h"
#include "platform/services/data_folder.h"
#include "platform/ui/button.h"
#include "session_tools.h"
#include "simulate_run.h"
#include "ui/canvas_control.h"
#include "web_run.h"
#include "window_run.h"

namespace fs = std::filesystem;
using namespace Quillway;
using namespace Quillway::Platform;

namespace {

constexpr float kFixedFrameTime = 1.0f / 60.0f;

// Loads every scene, template and asset under the content folder and prints every problem once,
// however many files reach it. The walk stays inside the folder and survives any entry.
int Validate(Engine& engine, const std::string& bootScene) {
    ContentDatabase& db = engine.Content();
    std::vector<LoadError> errors;
    int files = 0;
    std::map<std::string, bool> levels;  // for each scene that loads, whether it holds a level
    std::error_code ec;
    fs::recursive_directory_iterator it(db.Root(), fs::directory_options::none, ec), end;
    if (ec) errors.push_back({db.Root().string(), "", "cannot walk the content folder: " + ec.message()});
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json") continue;
        std::string rel = p.lexically_relative(db.Root()).generic_string();
        ++files;
        if (rel.starts_with("scenes/")) {
            if (p.parent_path().lexically_relative(db.Root()) != "scenes")
                errors.push_back({rel, "", "scenes live directly in scenes/; this file is never loaded"});
            else if (auto scene = db.LoadScene(p.stem().string(), errors))
                levels[p.stem().string()] = LevelLoader::HoldsLevel(*scene);
        } else if (rel.starts_with("templates/")) {
            db.LoadTemplate(rel, errors);
        } else {
            db.LoadAsset(rel, errors);
        }
    }
    if (ec) errors.push_back({db.Root().string(), "", "the walk of the content folder stopped: " + ec.message()});
    // The level cycle (checked as the loader asset loads) and the scene the game starts with.
    LevelLoader::CheckShippedCycle(db, levels, errors);
    // The sounds: the ones the game plays by name, rendered as a start renders them.
    Model::GameSounds::CheckShipped(db, errors);
    std::vector<LoadError> warnings;
    for (SoundAsset* sound : SoundAsset::RenderAll(db, errors))
        if (std::string seam = sound->LoopSeam(); !seam.empty())
            warnings.push_back({sound->AssetPath() + ".json", "/fields/loop", seam});
    auto scenes = db.SceneNames();
    if (std::find(scenes.begin(), scenes.end(), bootScene) == scenes.end())
        errors.push_back({"scenes/" + bootScene + ".json", "", "missing: the game starts with this scene"});
    std::set<std::string> seen;
    for (auto& e : errors) {
        std::string line = e.ToString();
        if (seen.insert(line).second) std::printf("%s\n", line.c_str());
    }
    for (auto& w : warnings) std::printf("warning: %s\n", w.ToString().c_str());
    std::printf("validated %d content files: %zu problem(s)\n", files, seen.size());
    return seen.empty() ? 0 : 1;
}

// Runs frames with the fixed frame time, feeding a scripted finger and pressing start when asked,
// and reports what a watcher of the screen would notice: scenes and panels.
// A recorded session runs as many frames as it did, each with its recorded frame time.
int RunHeadless(Engine& engine, const App::Options& o, const InputScript* script) {
    if (!engine.LoadSceneNow(o.FirstScene())) return 1;
    InputDriver& driver = engine.Service<InputDriver>();
    const long long recorded = script ? script->EndFrame() : -1;
    // Watching, a run goes on at the real pace until it is stopped, so that edits can be seen.
    int frames = o.frames >= 0 ? o.frames : recorded >= 0 ? static_cast<int>(recorded) : o.watch ? -1 : 600;
    auto paced = std::chrono::steady_clock::now();
    std::string panel;
    bool startPressed = false;
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (o.watch) {
            paced += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(paced);
        }
        if (script)
            script->Apply(i, driver, [&](const InputScript::Step& s) { App::SessionTools::ApplyAppStep(engine, s); });
        engine.RunFrame(script ? script->FrameTime(i, kFixedFrameTime) : kFixedFrameTime);
        if (!engine.LastLoadError().empty()) return 1;
        Scene* scene = engine.ActiveScene();
        auto* canvas = scene ? scene->FindFirst<CanvasControl>() : nullptr;
        std::string shown = canvas ? canvas->ShownPanel() : "";
        if (shown != panel) {
            panel = shown;
            if (!shown.empty()) std::printf("frame %d: panel shown: %s\n", i, shown.c_str());
        }
        if (o.start && !startPressed && shown == "menu") {
            if (Button* play = Autoplay::ScreenFinger::FindButton(*scene, "LevelStart")) {
                Autoplay::ScreenFinger::Tap(driver, *play);
                startPressed = true;
                std::printf("frame %d: pressing start\n", i);
            }
        }
    }
    if (!o.screenshotFile.empty()) {
        Renderer& renderer = engine.Service<Renderer>();
        if (!renderer.CaptureToPng(o.screenshotFile)) {
            // A file that cannot be written is named in the renderer's error line.
            const std::string& why = renderer.LastError();
            std::fprintf(stderr, "quillway: no screenshot%s%s\n", why.empty() ? "" : ": ", why.c_str());
            return 1;
        }
        std::printf("screenshot written: %s\n", o.screenshotFile.c_str());
    }
    std::printf("ran %d frames; scenes loaded: %d; active scene: %s\n", frames < 0 ? 0 : frames, engine.ScenesLoaded(),
                engine.ActiveScene() ? engine.ActiveScene()->Name().c_str() : "(none)");
    return 0;
}

// Sound for every run but validation: to the audio device of a window run (or of a headless run
// whose SDL_AUDIODRIVER names a driver) and to the --audio-out file.
bool StartAudio(Engine& engine, const App::Options& o) {
    const bool wantDevice = !engine.Config().headless || std::getenv("SDL_AUDIODRIVER");
    if (!wantDevice && o.audioOut.empty()) {
        Log::Info("Audio: no device in a headless run, playing silent (see --audio-out)");
        return true;
    }
    Audio& audio = engine.Service<Audio>();
    if (!o.audioOut.empty()) {
        std::string why;
        if (!audio.WriteWav(o.audioOut, why)) {
            std::fprintf(stderr, "quillway: %s\n", why.c_str());
            return false;
        }
    }
    if (wantDevice) audio.OpenDevice();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = App::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "quillway: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(App::HelpText(), stdout);
        return 0;
    }
    if (options->verbose) Log::SetVerbose(true);
    EngineConfig config;
    App::SessionTools session;
    if (!session.Prepare(*options, config, error) || !App::PrepareScreenshotsFolder(*options, error)) {
        std::fprintf(stderr, "quillway: %s\n", error.c_str());
        return 2;
    }
    config.contentRoot = options->contentDir.empty() ? FindContentRoot(argv[0]) : fs::path(options->contentDir);
    if (config.dataDir.empty()) config.dataDir = DataFolder::Resolve(options->dataDir);
    if (std::string why; config.dataDir.empty() || !DataFolder::Ensure(config.dataDir, &why)) {
        std::fprintf(stderr, "quillway: no usable data folder%s%s (use --data-dir)\n", why.empty() ? "" : ": ",
                     why.c_str());
        return 2;
    }
    config.headless = options->headless || options->validate || !options->editScript.empty();
    if (!options->simulate.empty()) {  // difficulty is measured on the authored screen
        config.screenWidth = 540;
        config.screenHeight = 960;
    }
#ifdef __EMSCRIPTEN__
    config.headless = options->validate;  // a page is always drawn, its autoplay too
#endif
    if (!session.Replaying()) config.seed = options->seed;
    if (!fs::exists(config.contentRoot / "scenes")) {
        std::fprintf(stderr, "quillway: no content folder at %s (use --content-dir)\n", config.contentRoot.c_str());
        return 2;
    }
    auto owned = std::make_unique<Engine>(config);  // a page keeps it after main returns
    Engine& engine = *owned;
    if (options->validate) return Validate(engine, options->FirstScene());
    if (!options->editScript.empty())
        return RunEditScript(engine.Content().Root(), options->scene, options->editScript, stdout, stderr);
    // A headless run that takes pictures gets its GL ready while the game boots.
    if (config.headless && (!options->screenshotFile.empty() || !options->screenshotsDir.empty()))
        engine.Service<Renderer>().Prepare();
    // Before the level flow reads the store: a replay's store is seeded, a recording's kept as is.
    if (!session.Start(engine, *options, error)) {
        std::fprintf(stderr, "quillway: %s\n", error.c_str());
        return 2;
    }
    if (!options->scene.empty()) {
        auto names = engine.Content().SceneNames();
        if (!ContentDatabase::IsValidSceneName(options->scene) ||
            std::find(names.begin(), names.end(), options->scene) == names.end()) {
            std::fprintf(stderr, "quillway: '%s' is not a shipped scene; the scenes are:", options->scene.c_str());
            for (auto& n : names) std::fprintf(stderr, " %s", n.c_str());
            std::fprintf(stderr, "\n");
            return 2;
        }
        StartGame::StartAt(options->scene);
    }
    if (!StartAudio(engine, *options)) return 2;
    if (options->watch) engine.Service<ContentWatcher>();
#ifdef __EMSCRIPTEN__
    if (!config.headless) return App::RunWeb(std::move(owned), *options);
#endif
    int rc = !options->simulate.empty() ? App::RunSimulate(engine, *options, argv[0])
             : options->autoplay        ? App::RunAutoplay(engine, *options)
             : !config.headless         ? App::RunWindow(engine, *options)
                                        : RunHeadless(engine, *options, session.Script());
    // What the run wrote is only known to be there once its file is closed.
    if (!options->audioOut.empty()) {
        Audio& audio = engine.Service<Audio>();
        if (!audio.CloseWav()) {
            std::fprintf(stderr, "quillway: cannot write %s\n", audio.WavError().c_str());
            if (rc == 0) rc = 1;
        }
    }
    if (!session.Finish(engine, *options) && rc == 0) rc = 1;
    return rc;
}
