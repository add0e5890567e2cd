// The logic frame (no drawing) of each shipped level against the physics floor: a bare Bullet
// world configured as the engine's and moved as the level moved (physics_floor.h).
#include "logic_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "level_session.h"
#include "model/car/car_config_data.h"
#include "model/require_config.h"
#include "physics_floor.h"
#include "platform/content/content_database.h"
#include "platform/core/frame_profile.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"

using namespace Quillway::Platform;

namespace Quillway::Bench {

namespace {

// The logic phases of the frame as the JSON names them (the chart reads these keys).
struct Phase {
    FramePhase phase;
    const char* key;
};
constexpr Phase kPhases[] = {
    {FramePhase::SceneLoad, "scene_load"},
    {FramePhase::Input, "input"},
    {FramePhase::FirstFrame, "first_frame"},
    {FramePhase::PhysicsHooks, "physics_hooks"},
    {FramePhase::PhysicsStep, "physics_step"},
    {FramePhase::PhysicsReports, "physics_reports"},
    {FramePhase::Update, "update"},
    {FramePhase::FrameTasks, "frame_tasks"},
    {FramePhase::Animation, "animation"},
    {FramePhase::LateUpdate, "late_update"},
    {FramePhase::EndOfFrame, "end_of_frame"},
};

// Frames of a stress layout: from the level's first frame, this many pass (the route is drawn and
// the drive begins), then this many are measured.
constexpr int kStressLead = 240;
constexpr int kStressFrames = 300;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Places the runner, shooter and ally templates `copies` times each on both sides of the route
// (from the start marker to the end marker), from 3 m beside it outwards.
int PlaceAroundTheRoute(Engine& engine, Scene& scene, int copies) {
    SceneObject* start = scene.FindObject("StartMarker");
    SceneObject* end = scene.FindObject("EndMarker");
    if (!start || !end || copies <= 0) return 0;
    const Vec3 a = start->GetTransform().Position(), b = end->GetTransform().Position();
    const Vec3 along = b - a;
    const Vec3 side = Vec3{along.z, 0, -along.x}.Normalized();
    std::vector<LoadError> errors;
    const char* kTemplates[] = {"templates/characters/runner", "templates/characters/shooter",
                                "templates/characters/ally"};
    constexpr int kRows = 16;
    int placed = 0;
    for (const char* path : kTemplates) {
        const Template* t = engine.Content().LoadTemplate(path, errors);
        if (!t) continue;
        for (int i = 0; i < copies; ++i, ++placed) {
            const int row = placed % kRows, column = placed / kRows;
            const float s = (static_cast<float>(row) + 0.5f) / kRows;
            const float away = 3.0f + static_cast<float>(column / 2) * 1.5f;
            const Vec3 p = a + along * s + side * (column % 2 ? -away : away);
            scene.Instantiate(*t, {p.x, 0.05f, p.z}, Quat::Identity());
        }
    }
    return placed;
}

// Adds the copies to the level as it loads, before its first step: the level's root then finds
// them with its own characters, sets them up and lets them act (shooters fire, runners run). So
// that the drive goes on under that fire, the car's health is raised while the root sets the car
// up (its first frame) and put back after.
class StressLayout : public EngineService {
public:
    explicit StressLayout(Engine&) {}
    void Arrange(std::string scene, int copies) {
        scene_ = std::move(scene);
        copies_ = copies;
    }
    void OnSceneLoaded(Engine& engine, Scene& scene) override {
        if (copies_ <= 0 || scene.Name() != scene_) return;
        placed_ = PlaceAroundTheRoute(engine, scene, copies_);
        car_ = const_cast<Model::Car::CarConfigData*>(Model::RequireConfig<Model::Car::CarConfigData>());
        if (!car_) return;
        health_ = car_->health;
        car_->health = 1000000;
    }
    void EndFrame(Engine&) override {
        if (car_) car_->health = health_;
        car_ = nullptr;
    }
    int Placed() const { return placed_; }

private:
    std::string scene_;
    int copies_ = 0, placed_ = 0;
    Model::Car::CarConfigData* car_ = nullptr;
    int health_ = 0;
};

struct Run {
    bool ok = false;
    long long frames = 0;
    double engineSeconds = 0;
    double engineCpuSeconds = 0;
    long long steadyFrames = 0, steadyAllocating = 0, steadyAllocationsMax = 0, steadyAllocations = 0;
    long long allocationsMax = 0;
    int characters = 0;
    int collidersPeak = 0;
    long long spawned = 0;  // frames that added an object (shots, effects)
    double phaseMean[std::size(kPhases)] = {};
    double frameMedian = 0;
};

// One play of the level by the autoplayer (or, for `copies` >= 0, a stress layout's window),
// recorded into `recording` or timed and counted.
Run Play(int number, const std::string& scene, int copies, std::unique_ptr<PhysicsRecording>* recording) {
    Run run;
    LevelSession session(number);
    Engine& engine = session.GetEngine();
    engine.Service<StressLayout>().Arrange(scene, copies);
    if (!session.ReachLevel(scene)) return run;
    Scene* level = engine.ActiveScene();
    int limit = 60 * 60;
    if (copies >= 0) {
        for (int i = 0; i < kStressLead; ++i)
            if (!session.Frame()) return run;
        run.characters = engine.Service<StressLayout>().Placed();
        limit = kStressFrames;
    }
    auto* physics = level->FindModule<PhysicsWorld>();
    if (recording) {
        *recording = std::make_unique<PhysicsRecording>(*level);
        session.Watch(recording->get());
    }
    FrameProfile::Reset();
    FrameProfile::Enable(!recording);
    // QW_BENCH_ALLOC_TRACE=1: the stacks of the allocations of each steady frame that allocates.
    const bool trace = !recording && std::getenv("QW_BENCH_ALLOC_TRACE") != nullptr;
    bool more = true;
    int sinceChange = 0;  // frames since something came or went
    for (int i = 0; i < limit && more && engine.ActiveScene() == level; ++i) {
        const size_t objects = level->Objects().size();
        const SceneObject* last = objects ? level->Objects().back().get() : nullptr;
        const int colliders = physics->ColliderCount();
        const double before = session.EngineSeconds();
        const double cpuBefore = session.EngineCpuSeconds();
        if (trace) StartAllocationTrace();
        more = session.Frame();
        if (engine.ActiveScene() != level) {
            if (trace) StopAllocationTrace(false);
            break;
        }
        ++run.frames;
        run.engineSeconds += session.EngineSeconds() - before;
        run.engineCpuSeconds += session.EngineCpuSeconds() - cpuBefore;
        const long long allocs = session.FrameAllocations();
        run.allocationsMax = std::max(run.allocationsMax, allocs);
        run.collidersPeak = std::max(run.collidersPeak, physics->ColliderCount());
        // Steady: nothing came into the scene or left it and no collider joined or left the world,
        // in this frame or the two before (the world builds what joined at its next step).
        run.spawned += objects && last != level->Objects().back().get();
        const bool changed = objects != level->Objects().size() || (objects && last != level->Objects().back().get()) ||
                             colliders != physics->ColliderCount();
        sinceChange = changed ? 0 : sinceChange + 1;
        const bool steady = sinceChange > 2;
        if (trace) StopAllocationTrace(steady && allocs > 0);
        if (steady) {
            ++run.steadyFrames;
            run.steadyAllocations += allocs;
            run.steadyAllocating += allocs > 0;
            run.steadyAllocationsMax = std::max(run.steadyAllocationsMax, allocs);
        }
    }
    FrameProfile::Enable(false);
    if (recording && engine.ActiveScene() == level) (*recording)->Stop();
    session.Watch(nullptr);
    const int kept = FrameProfile::Frames();
    for (size_t p = 0; p < std::size(kPhases); ++p) {
        double sum = 0;
        for (int i = 0; i < kept; ++i) sum += FrameProfile::Recent(i, kPhases[p].phase);
        run.phaseMean[p] = kept ? sum / kept : 0;
    }
    run.frameMedian = FrameProfile::Percentile(FramePhase::Count, 0.5);
    run.ok = run.frames > 0;
    return run;
}

// Plays the level once recording its physics, three more times timing and counting the frames,
// and replays the recording into the floor five times (the medians count).
void LogicFloor(benchmark::State& state, int number, std::string scene, int copies) {
    std::unique_ptr<PhysicsRecording> recording;
    Run recorded = Play(number, scene, copies, &recording);
    if (!recorded.ok || !recording) {
        state.SkipWithError(("the level " + scene + " did not play").c_str());
        return;
    }
    // Three timed plays; the one of the median time counts (a shared machine stalls now and then).
    std::vector<Run> plays;
    for (int i = 0; i < 3; ++i) {
        plays.push_back(Play(number, scene, copies, nullptr));
        if (!plays.back().ok) {
            state.SkipWithError(("the level " + scene + " did not play again").c_str());
            return;
        }
    }
    std::sort(plays.begin(), plays.end(), [](const Run& a, const Run& b) {
        return a.engineSeconds / static_cast<double>(a.frames) < b.engineSeconds / static_cast<double>(b.frames);
    });
    const Run& timed = plays[1];
    PhysicsFloor floor(*recording);
    std::vector<double> replays, replaysCpu;
    double cpu = 0;
    for (auto _ : state) {
        replays.push_back(floor.Replay(&cpu));
        replaysCpu.push_back(cpu);
    }
    for (int i = 0; i < 4; ++i) {
        replays.push_back(floor.Replay(&cpu));
        replaysCpu.push_back(cpu);
    }
    const double logicUs = 1e6 * timed.engineSeconds / static_cast<double>(timed.frames);
    const double floorUs = 1e6 * Median(replays) / static_cast<double>(recorded.frames);
    state.counters["frames"] = static_cast<double>(timed.frames);
    state.counters["steps"] = recording->Steps();
    state.counters["queries_per_step"] = static_cast<double>(recording->Queries()) / std::max(1, recording->Steps());
    state.counters["objects_seen"] = recording->Objects();
    state.counters["colliders_peak"] = timed.collidersPeak;
    if (copies >= 0) state.counters["characters_added"] = timed.characters;
    state.counters["spawning_frames"] = static_cast<double>(timed.spawned);
    state.counters["logic_frame_mean_us"] = logicUs;
    state.counters["logic_frame_med_us"] = timed.frameMedian;
    state.counters["floor_frame_mean_us"] = floorUs;
    state.counters["ratio"] = floorUs > 0 ? logicUs / floorUs : 0;
    // By the main thread's CPU time: without the waits of a shared machine (and of the disk).
    const double logicCpuUs = 1e6 * timed.engineCpuSeconds / static_cast<double>(timed.frames);
    const double floorCpuUs = 1e6 * Median(replaysCpu) / static_cast<double>(recorded.frames);
    state.counters["cpu_logic_frame_mean_us"] = logicCpuUs;
    state.counters["cpu_floor_frame_mean_us"] = floorCpuUs;
    state.counters["cpu_ratio"] = floorCpuUs > 0 ? logicCpuUs / floorCpuUs : 0;
    // The frame's physics phases alone (the hooks, the step with its syncing and reports) against
    // the same floor: what the engine adds to Bullet, without the game's own code.
    const double physicsUs = timed.phaseMean[3] + timed.phaseMean[4] + timed.phaseMean[5];
    state.counters["physics_phases_us"] = physicsUs;
    state.counters["physics_ratio"] = floorUs > 0 ? physicsUs / floorUs : 0;
    for (size_t p = 0; p < std::size(kPhases); ++p)
        state.counters[std::string("logic_") + kPhases[p].key + "_us"] = timed.phaseMean[p];
    state.counters["steady_frames"] = static_cast<double>(timed.steadyFrames);
    state.counters["steady_allocating_frames"] = static_cast<double>(timed.steadyAllocating);
    state.counters["steady_allocs_max"] = static_cast<double>(timed.steadyAllocationsMax);
    state.counters["steady_allocs_total"] = static_cast<double>(timed.steadyAllocations);
    state.counters["allocs_max"] = static_cast<double>(timed.allocationsMax);
}

}  // namespace

void RegisterLogicFloorBenchmarks(const std::vector<std::string>& levels) {
    for (size_t i = 0; i < levels.size(); ++i)
        benchmark::RegisterBenchmark(("LogicFloor/" + levels[i]).c_str(), LogicFloor, static_cast<int>(i) + 1,
                                     levels[i], -1)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    if (levels.empty()) return;
    // The first level holds three runners, three shooters and three allies: 10x and 50x add 27
    // and 147 copies of each; 1x is the same window without additions.
    for (int factor : {1, 10, 50})
        benchmark::RegisterBenchmark(("LogicFloorStress/" + std::to_string(factor) + "x").c_str(), LogicFloor, 1,
                                     levels[0], 3 * (factor - 1))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

}  // namespace Quillway::Bench
