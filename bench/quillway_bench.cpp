// The measured figures of docs/performance.md. Run from the release build:
//   ./build/release/bench/bench_quillway [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "boot_process.h"
#include "bullet_mirror.h"
#include "drawn_frame.h"
#include "level_session.h"
#include "logic_floor.h"
#include "menu_idle.h"
#include "motion_evenness.h"
#include "platform/content/content_database.h"
#include "platform/core/frame_profile.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/content_watcher.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "ui/canvas_control.h"
#include "win_frame.h"

namespace fs = std::filesystem;
using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Bench::LevelSession;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<long long> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return static_cast<double>(v[v.size() / 2]);
}

// A whole level autoplayed from the menu to its end: the frame cost per phase (the profile),
// heap allocations per frame and game seconds per wall second.
void LevelAutoplay(benchmark::State& state, int number, std::string scene) {
    std::vector<long long> allocs;
    allocs.reserve(60 * 60 * 10);
    double wall = 0, game = 0, playerWall = 0, engineWall = 0;
    long long frames = 0;
    bool won = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<LevelSession>(number);
        if (!session->ReachLevel(scene)) {
            state.SkipWithError(("the level " + scene + " never came up").c_str());
            return;
        }
        allocs.clear();
        FrameProfile::Reset();
        FrameProfile::Enable(true);
        const auto start = Clock::now();
        state.ResumeTiming();
        bool running = true;
        const double player0 = session->PlayerSeconds(), engine0 = session->EngineSeconds();
        while (running) {
            running = session->Frame();
            allocs.push_back(session->FrameAllocations());
        }
        state.PauseTiming();
        wall += Seconds(Clock::now() - start);
        playerWall += session->PlayerSeconds() - player0;
        engineWall += session->EngineSeconds() - engine0;
        FrameProfile::Enable(false);
        const auto& result = *session->Result();
        game += result.gameSeconds;
        frames += static_cast<long long>(allocs.size());
        won = won && result.Won();
        session.reset();
        state.ResumeTiming();
    }
    const double whole = FrameProfile::Percentile(FramePhase::Count, 0.5);
    const double step = FrameProfile::Percentile(FramePhase::PhysicsStep, 0.5);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["frame_med_us"] = whole;
    state.counters["frame_p99_us"] = FrameProfile::Percentile(FramePhase::Count, 0.99);
    state.counters["physics_step_med_us"] = step;
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    // The same without the autoplayer's own thinking: what the game itself runs at.
    state.counters["game_s_per_engine_s"] = engineWall > 0 ? game / engineWall : 0;
    state.counters["player_share_pct"] = wall > 0 ? 100.0 * playerWall / wall : 0;
    state.counters["allocs_med"] = Median(allocs);
    long long zero = std::count(allocs.begin(), allocs.end(), 0LL);
    state.counters["zero_alloc_frames_pct"] =
        allocs.empty() ? 0 : 100.0 * static_cast<double>(zero) / static_cast<double>(allocs.size());
    state.counters["allocs_max"] =
        allocs.empty() ? 0 : static_cast<double>(*std::max_element(allocs.begin(), allocs.end()));
    state.counters["won"] = won ? 1 : 0;
    std::printf("%s", FrameProfile::Table("level " + std::to_string(number) + " " + scene + " (last run)").c_str());
}

// Plays a level until the car has been driving for a while: the busiest steady part of a level.
std::unique_ptr<LevelSession> SessionInTheDrive(int number, const std::string& scene, int framesIntoDrive) {
    auto session = std::make_unique<LevelSession>(number);
    if (!session->ReachLevel(scene)) return nullptr;
    // The route is drawn within a few seconds; then the drive takes the rest of the level.
    for (int i = 0; i < 60 * 60 && session->Frame(); ++i) {
        if (i >= framesIntoDrive) return session;
    }
    return nullptr;
}

// Bullet alone on a copy of the level's world taken in the middle of the level: trigger pairs by
// Bullet's own contact generation, or by the overlap test the world uses.
void RawBulletStep(benchmark::State& state, int number, std::string scene, bool overlapTriggers) {
    auto session = SessionInTheDrive(number, scene, 400);
    if (!session) {
        state.SkipWithError("the level ended before the snapshot");
        return;
    }
    Bench::BulletMirror mirror(*session->GetEngine().ActiveScene(), overlapTriggers);
    for (auto _ : state) mirror.Step(0.02f);
    state.counters["objects"] = mirror.Objects();
    state.counters["dynamic"] = mirror.DynamicBodies();
}

// The engine's physics step on the same world, same moment, for comparison with the raw step.
void EngineFrameMidLevel(benchmark::State& state, int number, std::string scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto session = SessionInTheDrive(number, scene, 400);
        if (!session) {
            state.SkipWithError("the level ended before the snapshot");
            return;
        }
        const bool trace = std::getenv("QW_BENCH_ALLOC_TRACE") != nullptr;
        if (trace) Bench::StartAllocationTrace();
        state.ResumeTiming();
        for (int i = 0; i < 60 && session->Frame(); ++i) {
        }
        state.PauseTiming();
        if (trace) Bench::StopAllocationTrace();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 60);
}

// The first level in the middle of its drive with every character template placed `factor` times
// as often (the level's own characters plus copies beyond the finish): frame cost should grow
// linearly with the count, with nothing quadratic.
void ScaleStress(benchmark::State& state, const std::string& firstLevel) {
    const int factor = static_cast<int>(state.range(0));
    if (firstLevel.empty()) {
        state.SkipWithError("no shipped levels");
        return;
    }
    auto session = SessionInTheDrive(1, firstLevel, 400);
    if (!session) {
        state.SkipWithError("the level ended before the snapshot");
        return;
    }
    Engine& engine = session->GetEngine();
    Scene& scene = *engine.ActiveScene();
    std::vector<LoadError> errors;
    const char* kTemplates[] = {"templates/characters/runner", "templates/characters/shooter",
                                "templates/characters/ally"};
    const int perTemplate = std::max(0, factor - 1) * 3;  // the level holds about three of each
    int placed = 0;
    for (const char* path : kTemplates) {
        const Template* t = engine.Content().LoadTemplate(path, errors);
        if (!t) {
            state.SkipWithError(("cannot load " + std::string(path)).c_str());
            return;
        }
        for (int i = 0; i < perTemplate; ++i, ++placed) {
            const float x = -9.0f + static_cast<float>(placed % 13) * 1.5f;
            const float z = 24.0f + static_cast<float>(placed / 13) * 1.5f;
            scene.Instantiate(*t, {x, 0, z}, Quat::Identity());
        }
    }
    auto* physics = scene.FindModule<PhysicsWorld>();
    // Let the new characters settle before measuring.
    for (int i = 0; i < 30; ++i) engine.RunFrame(LevelSession::kFrameTime);
    FrameProfile::Reset();
    FrameProfile::Enable(true);
    for (auto _ : state) engine.RunFrame(LevelSession::kFrameTime);
    FrameProfile::Enable(false);
    state.counters["characters_added"] = placed;
    state.counters["colliders"] = physics ? physics->ColliderCount() : 0;
    state.counters["frame_med_us"] = FrameProfile::Percentile(FramePhase::Count, 0.5);
    state.counters["physics_step_med_us"] = FrameProfile::Percentile(FramePhase::PhysicsStep, 0.5);
    state.counters["physics_hooks_med_us"] = FrameProfile::Percentile(FramePhase::PhysicsHooks, 0.5);
    state.counters["updates_med_us"] = FrameProfile::Percentile(FramePhase::Update, 0.5);
    state.counters["input_med_us"] = FrameProfile::Percentile(FramePhase::Input, 0.5);
    state.counters["reports_med_us"] = FrameProfile::Percentile(FramePhase::PhysicsReports, 0.5);
}

// Loading a level scene: cold (a new engine, nothing cached) and warm (templates and assets cached).
void SceneLoad(benchmark::State& state, std::string scene, bool warm) {
    LogCapture quiet;
    EngineConfig config;
    config.contentRoot = Bench::ContentDir();
    config.dataDir = fs::temp_directory_path() / "qw-bench-load";
    fs::create_directories(config.dataDir);
    auto engine = std::make_unique<Engine>(config);
    std::vector<LoadError> errors;
    if (warm) engine->Content().LoadScene(scene, errors);
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            engine.reset();
            engine = std::make_unique<Engine>(config);
            state.ResumeTiming();
        }
        auto s = engine->Content().LoadScene(scene, errors);
        if (!s) {
            state.SkipWithError(("cannot load " + scene).c_str());
            return;
        }
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

// A scene that is one chain of parents `depth` deep, loaded again and again: the time per object
// should stay flat as the depth grows (no per-link walk up the chain, no recursion per level).
// With colliders, a box on every link and a body at the root, and the first physics step taken:
// each collider's owner is the root's body.
void DeepParentChain(benchmark::State& state, bool colliders) {
    LogCapture quiet;
    const int depth = static_cast<int>(state.range(0));
    const fs::path root =
        fs::temp_directory_path() / ("qw-bench-chain-" + std::to_string(depth) + (colliders ? "-colliders" : ""));
    fs::create_directories(root / "scenes");
    {
        const std::string box = R"({"type": "Platform.BoxCollider"})";
        const std::string parts = colliders ? R"(, "components": [)" + box + "]" : "";
        std::string objects = R"({"id": 1, "name": "N0")" +
                              (colliders ? R"(, "components": [{"type": "Platform.RigidBody"}, )" + box + "]" : "") +
                              "}";
        for (int i = 2; i <= depth; ++i)
            objects += R"(, {"id": )" + std::to_string(i) + R"(, "parent": )" + std::to_string(i - 1) +
                       R"(, "position": [0, 1, 0])" + parts + "}";
        std::ofstream(root / "scenes/Chain.json") << R"({"objects": [)" << objects << "]}";
    }
    ContentDatabase db(root);
    std::vector<LoadError> errors;
    for (auto _ : state) {
        auto scene = db.LoadScene("Chain", errors);
        if (!scene) {
            state.SkipWithError("the chain did not load");
            break;
        }
        // Started, and every pose read: what a level does with its objects before its first frame.
        scene->Start();
        for (auto& o : scene->Objects()) benchmark::DoNotOptimize(o->GetTransform().Position());
        if (colliders) scene->Module<PhysicsWorld>().StepPhysics(*scene, LevelSession::kFrameTime);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    // Seconds per object (printed with its unit prefix: 1.5u is 1.5 microseconds).
    state.counters["s_per_object"] =
        benchmark::Counter(depth, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fs::remove_all(root);
}

// From nothing to the first rendered frame with the menu on it: engine, content, boot scene,
// frames until the menu panel shows, then one frame drawn (headless GL) and read back.
void BootToMenu(benchmark::State& state, bool render) {
    LogCapture quiet;
    const fs::path shot = fs::temp_directory_path() / "qw-bench-boot.png";
    long long frames = 0;
    for (auto _ : state) {
        const fs::path data = fs::temp_directory_path() / ("qw-bench-boot-" + std::to_string(state.iterations()));
        fs::create_directories(data);
        {
            EngineConfig config;
            config.contentRoot = Bench::ContentDir();
            config.dataDir = data;
            Engine engine(config);
            if (render) engine.Service<Renderer>().Prepare();  // as the game does when it will render
            engine.LoadSceneNow("Boot");
            bool menu = false;
            for (int i = 0; i < 600 && !menu; ++i) {
                engine.RunFrame(LevelSession::kFrameTime);
                ++frames;
                auto* canvas = engine.ActiveScene() ? engine.ActiveScene()->FindFirst<CanvasControl>() : nullptr;
                menu = canvas && std::string(canvas->ShownPanel()) == "menu";
            }
            if (!menu) {
                state.SkipWithError("the menu never showed");
                return;
            }
            if (render) {
                engine.Service<Renderer>().RequestScreenshot(shot);
                for (int i = 0; i < 5 && engine.Service<Renderer>().ScreenshotPending(); ++i)
                    engine.RunFrame(LevelSession::kFrameTime);
            }
            state.PauseTiming();
        }
        fs::remove_all(data);
        state.ResumeTiming();
    }
    state.counters["frames_to_menu"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

// One look of the live-reload watcher at a folder of `files` files (100 a folder), against its
// floor: the same folders listed and each file stat'ed by plain POSIX calls, nothing kept. The
// counter "x_floor" is the look's time over the floor's, both measured in this run.
void WatcherLook(benchmark::State& state) {
    LogCapture quiet;
    const int files = static_cast<int>(state.range(0));
    const fs::path root = fs::temp_directory_path() / ("qw-bench-watch-" + std::to_string(files));
    fs::remove_all(root);
    for (int f = 0; f < files; ++f) {
        const fs::path file = root / "notes" / std::to_string(f / 100) / (std::to_string(f) + ".txt");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    auto floor = [&root] {
        int seen = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            struct stat st {};
            if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0) ++seen;
        }
        return seen;
    };
    double floorSeconds = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto begin = Clock::now();
        benchmark::DoNotOptimize(floor());
        floorSeconds = std::min(floorSeconds, Seconds(Clock::now() - begin));
    }
    EngineConfig config;
    config.contentRoot = root;
    config.dataDir = root / "data";
    {
        Engine engine(config);
        ContentWatcher& watcher = engine.Service<ContentWatcher>();
        double best = 1e30;
        for (auto _ : state) {
            const auto begin = Clock::now();
            benchmark::DoNotOptimize(watcher.Poll());
            best = std::min(best, Seconds(Clock::now() - begin));
        }
        state.counters["floor_ms"] = floorSeconds * 1e3;
        state.counters["x_floor"] = best / floorSeconds;
        state.counters["interval_ms"] = std::chrono::duration<double, std::milli>(watcher.Interval()).count();
    }
    fs::remove_all(root);
}

// Live reload (--watch): from a template saved in the content folder to the level running again
// with it: the watcher's look at the folder, the fresh read of the level's content, the restart.
// The watcher looks every ContentWatcher::kPollInterval, so a save waits up to that much more
// (the counter "worst_ms").
void ContentReload(benchmark::State& state, std::string scene) {
    LogCapture quiet;
    const fs::path root = fs::temp_directory_path() / "qw-bench-reload";
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(Bench::ContentDir(), root / "content", fs::copy_options::recursive);
    EngineConfig config;
    config.contentRoot = root / "content";
    config.dataDir = root / "data";
    fs::create_directories(config.dataDir);
    {
        Engine engine(config);
        if (!engine.LoadSceneNow(scene)) {
            state.SkipWithError(("cannot load " + scene).c_str());
            return;
        }
        ContentWatcher& watcher = engine.Service<ContentWatcher>();
        const fs::path file = config.contentRoot / "templates/characters/runner.json";
        std::string text;
        {
            std::ifstream in(file);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        int saves = 0;
        double longest = 0;
        for (auto _ : state) {
            state.PauseTiming();
            std::string edited = text;
            const std::string from = "\"radius\": 0.4";
            edited.replace(edited.find(from), from.size(), ++saves % 2 ? "\"radius\": 0.5" : from);
            std::ofstream(file, std::ios::trunc) << edited;
            const int loads = engine.ScenesLoaded();
            state.ResumeTiming();
            const auto begin = Clock::now();
            watcher.Poll();
            engine.RunFrame(LevelSession::kFrameTime);
            longest = std::max(longest, Seconds(Clock::now() - begin));
            if (engine.ScenesLoaded() != loads + 1) {
                state.SkipWithError("the level did not restart");
                break;
            }
        }
        state.counters["max_ms"] = longest * 1e3;
        state.counters["worst_ms"] = longest * 1e3 + static_cast<double>(ContentWatcher::kPollInterval.count());
    }
    fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--bare-context") return Bench::BareContextMain();
    Log::SetConsole(false);
    const auto levels = Bench::ShippedLevels();
    for (size_t i = 0; i < levels.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string& s = levels[i];
        benchmark::RegisterBenchmark(("LevelAutoplay/" + s).c_str(), LevelAutoplay, n, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("RawBulletStep/" + s).c_str(), RawBulletStep, n, s, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("RawBulletStepOverlapTriggers/" + s).c_str(), RawBulletStep, n, s, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("EngineFramesMidLevel/" + s).c_str(), EngineFrameMidLevel, n, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("SceneLoadCold/" + s).c_str(), SceneLoad, s, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SceneLoadWarm/" + s).c_str(), SceneLoad, s, true)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ContentReload/" + s).c_str(), ContentReload, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    benchmark::RegisterBenchmark("Scale", ScaleStress, levels.empty() ? std::string() : levels[0])
        ->Arg(1)
        ->Arg(10)
        ->Arg(100)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(300);
    benchmark::RegisterBenchmark("DeepParentChain", DeepParentChain, false)
        ->Arg(1000)
        ->Arg(4000)
        ->Arg(16000)
        ->Arg(64000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DeepParentChain/colliders", DeepParentChain, true)
        ->Arg(1000)
        ->Arg(4000)
        ->Arg(16000)
        ->Arg(64000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WatcherLook", WatcherLook)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BootToMenu/logic", BootToMenu, false)->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("BootToMenu/rendered", BootToMenu, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    Bench::RegisterDrawnFrameBenchmarks(levels);
    Bench::RegisterLogicFloorBenchmarks(levels);
    Bench::RegisterWinFrameBenchmarks(levels);
    Bench::RegisterBootProcessBenchmark();
    Bench::RegisterMenuIdleBenchmark();
    Bench::RegisterMotionEvennessBenchmarks(levels);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
