// How evenly the car moves on screen. Each frame the bench takes the poses a picture would draw
// (the scene's drawn poses, as the renderer takes them) and reads the car's drawn position. It
// keeps the frames in which the car's true motion has been steady (its logic pose moving by the
// same length over the last two steps and two frames), so the route's corners, starts and stops
// drop out. worst_step_ratio is the largest drawn displacement of those frames over the median of
// its stretch of steady frames (the speed may differ from one stretch to the next); still_frames
// counts those in which the drawn car did not move. The same figures of the true pose (what the
// picture showed before drawn poses) come beside them as true_*.
#include "motion_evenness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "car/car_presenter.h"
#include "level_session.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/rigid_body.h"

using namespace Quillway::Platform;

namespace Quillway::Bench {

namespace {

struct Evenness {
    double worstRatio = 0;
    int stillFrames = 0;
    int frames = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The speed may differ from one stretch to the next: each frame is set against its stretch's median.
Evenness Measure(const std::vector<std::vector<double>>& stretches) {
    Evenness e;
    for (const auto& steps : stretches) {
        e.frames += static_cast<int>(steps.size());
        const double median = Median(steps);
        for (double s : steps) {
            if (median > 0) e.worstRatio = std::max(e.worstRatio, s / median);
            e.stillFrames += s < 1e-5 ? 1 : 0;
        }
    }
    return e;
}

struct Run {
    Evenness drawn, truePose;
    bool ok = false;
};

// One level played to its end; `slowMotion` holds the time factor the boss's fall sets.
Run PlayLevel(int number, const std::string& scene, float slowMotion) {
    Run run;
    auto session = std::make_unique<LevelSession>(number);
    if (!session->ReachLevel(scene)) return run;
    std::vector<std::vector<double>> drawnSteps, trueSteps;  // a list per steady stretch
    std::vector<double> logic;
    bool steady = false;
    Vec3 lastDrawn{}, lastTrue{}, lastLogic{};
    bool have = false;
    do {
        Time::SetSlowMotionFactor(slowMotion);
        Scene* s = session->GetEngine().ActiveScene();
        auto* car = s ? s->FindFirst<Car::CarPresenter>() : nullptr;
        auto* body = car ? car->GetComponent<RigidBody>() : nullptr;
        if (!body) {
            have = steady = false;
            continue;
        }
        const Transform& t = car->GetTransform();
        const Vec3 truePose = t.Position(), logicPose = body->Position();
        Vec3 drawn;
        {
            const DrawnPoses::Scope scope(s->PrepareDrawnPoses());
            drawn = t.Position();
        }
        if (have) {
            logic.push_back(Distance(logicPose, lastLogic));
            const size_t n = logic.size();
            // Steady: moving by the same length (within 1 %) in every frame of the last two steps
            // and two frames more, since the picture shows the car a step late and a start
            // spreads its first frame's jump over the step after it.
            const size_t window = static_cast<size_t>(std::ceil(2 * Time::FixedDeltaTime() / Time::DeltaTime())) + 2;
            if (n >= window && logic[n - 1] > 1e-4) {
                const auto first = logic.end() - static_cast<long>(window);
                const double lo = *std::min_element(first, logic.end());
                const double hi = *std::max_element(first, logic.end());
                if (hi - lo < 0.01 * hi) {
                    if (!steady) drawnSteps.emplace_back(), trueSteps.emplace_back();
                    drawnSteps.back().push_back(Distance(drawn, lastDrawn));
                    trueSteps.back().push_back(Distance(truePose, lastTrue));
                    steady = true;
                } else {
                    steady = false;
                }
            }
        }
        lastDrawn = drawn;
        lastTrue = truePose;
        lastLogic = logicPose;
        have = true;
    } while (session->Frame());
    Time::SetSlowMotionFactor(1);
    run.drawn = Measure(drawnSteps);
    run.truePose = Measure(trueSteps);
    run.ok = run.drawn.frames > 0;
    return run;
}

void MotionEvenness(benchmark::State& state, int number, std::string scene) {
    Run normal, slow;
    for (auto _ : state) {
        normal = PlayLevel(number, scene, 1.0f);
        slow = PlayLevel(number, scene, 0.3f);
    }
    if (!normal.ok || !slow.ok) {
        state.SkipWithError(("the car of " + scene + " never drove steadily").c_str());
        return;
    }
    state.counters["worst_step_ratio"] = normal.drawn.worstRatio;
    state.counters["still_frames"] = normal.drawn.stillFrames;
    state.counters["frames"] = normal.drawn.frames;
    state.counters["slow_worst_step_ratio"] = slow.drawn.worstRatio;
    state.counters["slow_still_frames"] = slow.drawn.stillFrames;
    state.counters["slow_frames"] = slow.drawn.frames;
    state.counters["true_worst_step_ratio"] = normal.truePose.worstRatio;
    state.counters["true_still_frames"] = normal.truePose.stillFrames;
    state.counters["true_slow_still_frames"] = slow.truePose.stillFrames;
}

}  // namespace

void RegisterMotionEvennessBenchmarks(const std::vector<std::string>& levels) {
    for (size_t i = 0; i < levels.size(); ++i)
        benchmark::RegisterBenchmark(("MotionEvenness/" + levels[i]).c_str(), MotionEvenness, static_cast<int>(i) + 1,
                                     levels[i])
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

}  // namespace Quillway::Bench
