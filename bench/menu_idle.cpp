// The window's idle cost: the game's own binary in a window on the software X server, left on the
// title menu, its CPU time (every thread, the GL driver's included) over five seconds as a share
// of one core.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "menu_idle.h"

extern char** environ;

namespace fs = std::filesystem;

namespace Quillway::Bench {

namespace {

// User plus system clock ticks of a process, or -1 once it is gone.
long long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

void MenuIdleCpu(benchmark::State& state) {
    const fs::path game = QW_GAME_BINARY;
    if (!fs::exists(game)) {
        state.SkipWithError(("no game binary at " + game.string() + " (build the quillway target)").c_str());
        return;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        state.SkipWithError("no xvfb-run (apt package xvfb): the idle menu is not measured");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("qw-bench-idle-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string pidFile = (dir / "pid").string();
    const std::string script = "echo $$ > '" + pidFile + "'; exec \"$0\" --data-dir '" + (dir / "data").string() +
                               "' >'" + (dir / "log").string() + "' 2>&1";
    const std::string gamePath = game.string();
    const char* argv[] = {"xvfb-run",       "-a",   "-s", "-screen 0 1280x1024x24", "sh", "-c", script.c_str(),
                          gamePath.c_str(), nullptr};
    double share = -1, startup = -1;
    for (auto _ : state) {
        pid_t runner = 0;
        if (posix_spawnp(&runner, "xvfb-run", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            state.SkipWithError("xvfb-run did not start");
            break;
        }
        pid_t pid = 0;
        for (int i = 0; i < 100 && pid <= 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream(pidFile) >> pid;
        }
        // The loop goes to sleep a second after the last event; the window opens within about one.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long long t0 = pid > 0 ? CpuTicks(pid) : -1;
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long long t1 = pid > 0 ? CpuTicks(pid) : -1;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        if (pid > 0) ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(runner, &status, 0);
        if (t0 < 0 || t1 < 0) {
            state.SkipWithError(("the game did not stay up under Xvfb; see " + (dir / "log").string()).c_str());
            return;
        }
        const auto tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
        share = 100.0 * static_cast<double>(t1 - t0) / tick / wall;
        startup = static_cast<double>(t0) / tick;
    }
    state.counters["cpu_share_pct"] = share;
    state.counters["goal_pct"] = 5;
    // CPU seconds of the first three seconds (window, GL, menu drawn): the process did run.
    state.counters["startup_cpu_s"] = startup;
    if (!std::getenv("QW_BENCH_KEEP_IDLE_LOG")) fs::remove_all(dir);
}

}  // namespace

void RegisterMenuIdleBenchmark() {
    benchmark::RegisterBenchmark("MenuIdleCpu", MenuIdleCpu)->Unit(benchmark::kSecond)->Iterations(1);
}

}  // namespace Quillway::Bench
