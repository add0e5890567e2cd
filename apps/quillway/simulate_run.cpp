#include "simulate_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "autoplay/auto_player.h"
#include "autoplay/player_model.h"
#include "flow/level_loader.h"
#include "flow/start_game.h"
#include "platform/engine/engine.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace Quillway::App {

using namespace Platform;
namespace fs = std::filesystem;

namespace {

constexpr float kFixedFrameTime = 1.0f / 60.0f;

// What the runs of one level came to.
struct Tally {
    int number = 0;
    std::string scene;
    int runs = 0, won = 0, done = 0;
    double health = 0, boss = 0;  // sums over the won runs
};

void PrintLevel(const Tally& t, const std::string& model, const std::string& note) {
    char health[32] = "-", boss[32] = "-";
    if (t.won > 0) {
        std::snprintf(health, sizeof health, "%.1f", t.health / t.won);
        std::snprintf(boss, sizeof boss, "%.1f s", t.boss / t.won);
    }
    std::printf("level %d  %-8s  %-6s  won %d of %d  car health %s  boss %s%s%s\n", t.number, t.scene.c_str(),
                model.c_str(), t.won, t.runs, health, boss, note.empty() ? "" : "  ", note.c_str());
    std::fflush(stdout);
}

// One run in this process: the level from the start, played until it is won or lost.
int PlayHere(Engine& engine, const Options& o, const Autoplay::PlayerModel& model, Tally t) {
    if (o.scene.empty()) StartGame::StartAt(t.scene);
    if (!engine.LoadSceneNow(t.scene)) return 1;
    Autoplay::AutoPlayer player(engine);
    player.PlayAs(model, o.seed);
    std::optional<Autoplay::LevelResult> result;
    const long long most = static_cast<long long>((player.timeLimit + 30) * 60);
    for (long long frame = 0; frame < most && !result; ++frame) {
        player.BeforeFrame();
        engine.RunFrame(kFixedFrameTime);
        if (!engine.LastLoadError().empty()) return 1;
        result = player.TakeResult();
    }
    if (!result) {
        std::fprintf(stderr, "quillway: %s did not end\n", t.scene.c_str());
        return 1;
    }
    t.runs = 1;
    if (result->Won()) {
        t.won = 1;
        t.health = result->carHealth;
        t.boss = result->bossSeconds;
    }
    PrintLevel(t, model.name, result->Won() ? "" : result->outcome);
    return 0;
}

#ifndef __EMSCRIPTEN__

int CoresToUse() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}

struct Job {
    size_t level;
    unsigned long long seed;
    fs::path folder;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t Spawn(const std::string& program, const Options& o, const Tally& level, const Job& job) {
    fs::create_directories(job.folder);
    std::vector<std::string> args{program,      "--headless",       "--simulate", o.simulate, "--runs",
                                  "1",          "--scene",          level.scene,  "--seed",   std::to_string(job.seed),
                                  "--data-dir", job.folder.string()};
    if (!o.contentDir.empty()) args.insert(args.end(), {"--content-dir", o.contentDir});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (job.folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (job.folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // A machine short of processes or memory for a moment (EAGAIN, ENOMEM) gets a few more tries.
    for (int tries = 0; tries < 50; ++tries) {
        const int err = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
        if (err == 0) break;
        pid = -1;
        errno = err;
        if (err != EAGAIN && err != ENOMEM) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Reads a finished run's line into its level's tally; false, naming the run, when it failed.
bool Collect(const Job& job, int status, Tally& t, bool verbose) {
    std::string out = ReadAll(job.folder / "out.txt");
    std::string line = out.substr(0, out.find('\n'));
    const size_t at = line.find("  won ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        std::string err = ReadAll(job.folder / "err.txt");
        std::fprintf(stderr, "quillway: the run of %s with seed %llu failed%s%s\n", t.scene.c_str(), job.seed,
                     err.empty() ? "" : ":\n", err.c_str());
        return false;
    }
    int won = 0, of = 0;
    float health = 0, boss = 0;
    std::sscanf(line.c_str() + at, "  won %d of %d  car health %f  boss %f", &won, &of, &health, &boss);
    ++t.done;
    if (won > 0) {
        ++t.won;
        t.health += health;
        t.boss += boss;
    }
    if (verbose) std::printf("  seed %llu: %s\n", job.seed, line.c_str());
    return true;
}

int RunSpread(const Options& o, const std::string& program, std::vector<Tally>& levels) {
    std::vector<Job> jobs;
    char pattern[] = "/tmp/quillway-simulate-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("quillway: no folder for the runs");
        return 1;
    }
    const fs::path root = pattern;
    for (size_t l = 0; l < levels.size(); ++l)
        for (int i = 0; i < o.runs; ++i) {
            const unsigned long long seed = o.seed + static_cast<unsigned long long>(i);
            jobs.push_back({l, seed, root / (levels[l].scene + "-" + std::to_string(seed))});
        }
    const int cores = CoresToUse();
    std::map<pid_t, size_t> running;
    size_t next = 0, printed = 0;
    bool failed = false;
    while ((next < jobs.size() && !failed) || !running.empty()) {
        while (!failed && next < jobs.size() && static_cast<int>(running.size()) < cores) {
            pid_t pid = Spawn(program, o, levels[jobs[next].level], jobs[next]);
            if (pid < 0) {
                std::fprintf(stderr, "quillway: cannot start %s for a run: %s\n", program.c_str(),
                             std::strerror(errno));
                failed = true;
                break;
            }
            running[pid] = next++;
        }
        if (running.empty()) break;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const Job& job = jobs[it->second];
        running.erase(it);
        if (!Collect(job, status, levels[job.level], o.verbose)) failed = true;
        fs::remove_all(job.folder);
        while (!failed && printed < levels.size() && levels[printed].done == levels[printed].runs)
            PrintLevel(levels[printed++], o.simulate, "");
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return failed ? 1 : 0;
}

#endif

}  // namespace

int RunSimulate(Engine& engine, const Options& o, const char* program) {
    const Autoplay::PlayerModel* model = Autoplay::PlayerModel::Find(o.simulate);
    const std::vector<std::string> cycle = LevelLoader::ShippedCycle(engine.Content());
    std::vector<std::string> scenes = o.cycle ? cycle : std::vector<std::string>{};
    if (!o.cycle) scenes.push_back(o.scene.empty() ? (cycle.empty() ? "Level1" : cycle.front()) : o.scene);
    std::vector<Tally> levels;
    for (const std::string& s : scenes) {
        auto at = std::find(cycle.begin(), cycle.end(), s);
        levels.push_back({at == cycle.end() ? 0 : static_cast<int>(at - cycle.begin()) + 1, s, o.runs});
    }
    if (!model || levels.empty()) return 1;
    if (levels.size() == 1 && o.runs == 1) return PlayHere(engine, o, *model, levels.front());
#ifdef __EMSCRIPTEN__
    (void)program;
    std::fprintf(stderr, "quillway: --simulate plays more than one run only outside the browser\n");
    return 1;
#else
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (int rc = RunSpread(o, ec ? std::string(program) : self.string(), levels); rc != 0) return rc;
    int runs = 0, won = 0;
    for (const Tally& t : levels) {
        runs += t.runs;
        won += t.won;
    }
    std::printf("simulate %s: %d of %d runs won over %zu level(s)\n", o.simulate.c_str(), won, runs, levels.size());
    return 0;
#endif
}

}  // namespace Quillway::App
