// The frame a level is won, played as the game plays it headless: the store, the analytics and the
// haptics do their end-of-level work in it, on the main thread unless they hand it off.
#include "win_frame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "flow/level_manager.h"
#include "level_session.h"

namespace Quillway::Bench {

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration plays the level from a fresh store to its end and times the frame that raised
// the win; a level the autoplayer loses is an error (no win frame to time).
void WinFrame(benchmark::State& state, int number, std::string scene) {
    std::vector<double> wall, cpu, next;
    for (auto _ : state) {
        state.PauseTiming();
        LevelSession session(number);
        if (!session.ReachLevel(scene)) {
            state.SkipWithError(("the level " + scene + " did not load").c_str());
            return;
        }
        bool won = false;
        LevelManager* subscribed = nullptr;
        double winWall = -1, winCpu = 0, afterWall = 0;
        for (int frame = 0; frame < 60 * 180; ++frame) {
            if (LevelManager* manager = LevelManager::Instance(); manager && manager != subscribed) {
                manager->OnLevelWin.Subscribe(&won, 0, [&won] { won = true; });
                subscribed = manager;
            }
            const bool wasWon = won;
            const double engineBefore = session.EngineSeconds();
            const double cpuBefore = session.EngineCpuSeconds();
            state.ResumeTiming();
            const bool going = session.Frame();
            state.PauseTiming();
            const double frameWall = session.EngineSeconds() - engineBefore;
            if (won && !wasWon) {
                winWall = frameWall;
                winCpu = session.EngineCpuSeconds() - cpuBefore;
            } else if (won && afterWall == 0) {
                afterWall = frameWall;
            }
            if (!going) break;
        }
        if (LevelManager* manager = LevelManager::Instance(); manager && manager == subscribed)
            manager->OnLevelWin.Unsubscribe(&won, 0);
        state.ResumeTiming();
        if (winWall < 0) {
            state.SkipWithError(("the level " + scene + " was not won").c_str());
            return;
        }
        wall.push_back(winWall * 1e3);
        cpu.push_back(winCpu * 1e3);
        next.push_back(afterWall * 1e3);
    }
    state.counters["main_thread_ms"] = Median(wall);
    state.counters["main_thread_cpu_ms"] = Median(cpu);
    state.counters["main_thread_worst_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["next_frame_ms"] = Median(next);
}

}  // namespace

void RegisterWinFrameBenchmarks(const std::vector<std::string>& levels) {
    for (size_t i = 0; i < levels.size(); ++i)
        benchmark::RegisterBenchmark(("WinFrame/" + levels[i]).c_str(), WinFrame, static_cast<int>(i) + 1, levels[i])
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
}

}  // namespace Quillway::Bench
