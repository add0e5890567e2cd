// Boot as the player waits for it: the game's own binary from exec to its first frame drawn and
// read back (headless, one frame, a screenshot), against the least a program with a picture can
// do: this binary started again to make the same headless GL context, clear a target of the
// game's size once and read it back. Both are started in turn, so the machine's load hits both.
#include "boot_process.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/gl.h"
#include "platform/render/gl_headless_context.h"

extern char** environ;

namespace fs = std::filesystem;

namespace Quillway::Bench {

namespace {

// Wall seconds from spawning `args` to its exit; negative when it could not run or failed.
double Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BootProcess(benchmark::State& state) {
    const fs::path game = QW_GAME_BINARY;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path dir = fs::temp_directory_path() / ("qw-bench-bootprocess-" + std::to_string(::getpid()));
    std::vector<double> games, bares;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const double bare = Run({self, "--bare-context"});
        const double first = Run({game.string(), "--headless", "--frames", "1", "--screenshot",
                                  (dir / "first.png").string(), "--data-dir", (dir / "data").string()});
        if (bare < 0 || first < 0) {
            state.SkipWithError(bare < 0 ? "the bare GL program failed (no GL?)"
                                         : "the game did not draw its first frame");
            break;
        }
        bares.push_back(bare * 1e3);
        games.push_back(first * 1e3);
    }
    fs::remove_all(dir);
    state.counters["game_ms"] = Median(games);
    state.counters["bare_ms"] = Median(bares);
    state.counters["ratio"] = Median(bares) > 0 ? Median(games) / Median(bares) : 0;
}

}  // namespace

int BareContextMain() {
    const Platform::EngineConfig size;
    const int w = size.screenWidth, h = size.screenHeight;
    Platform::GlHeadlessContext gl;
    if (!gl.MakeCurrent()) return 1;
    GLuint fbo = 0, color = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glClearColor(0.5f, 0.7f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    return pixels[0] == 0 ? 1 : 0;
}

void RegisterBootProcessBenchmark() {
    benchmark::RegisterBenchmark("Boot/process", BootProcess)->Unit(benchmark::kMillisecond)->Iterations(10);
}

}  // namespace Quillway::Bench
