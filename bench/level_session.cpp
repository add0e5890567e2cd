#include "level_session.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "allocation_counter.h"
#include "flow/level_loader.h"
#include "physics_floor.h"
#include "platform/content/content_database.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/settings_store.h"

namespace fs = std::filesystem;
using namespace Quillway::Platform;

namespace Quillway::Bench {

fs::path ContentDir() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("QW_CONTENT_DIR"); env && *env) return env;
    return fs::path(QW_SOURCE_DIR) / "content";
}

std::vector<std::string> ShippedLevels() {
    ContentDatabase db(ContentDir());
    return LevelLoader::ShippedCycle(db);
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

LevelSession::LevelSession(int levelNumber) {
    static int counter = 0;
    // The process id separates concurrent runs and the counter separates sessions within one run;
    // leftovers under a reused id are cleared next.
    dataDir_ = fs::temp_directory_path() / ("qw-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    {
        // The block ends the batch and then closes the store before the engine is given the same
        // folder.
        SettingsStore store(dataDir_ / SettingsStore::kFileName);
        SettingsStore::Batch both(store);
        store.SetInt("NumLevel", levelNumber);
        store.SetInt("NumScene", levelNumber);
    }
    EngineConfig config;
    config.contentRoot = ContentDir();
    config.dataDir = dataDir_;
    engine_ = std::make_unique<Engine>(config);
    engine_->LoadSceneNow("Boot");
    player_ = std::make_unique<Autoplay::AutoPlayer>(*engine_);
}

LevelSession::~LevelSession() {
    // The player refers to the engine, so it goes first; the folder goes once neither can use it.
    player_.reset();
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

bool LevelSession::Frame() {
    if (result_) return false;
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    PauseAllocationTrace(true);
    if (recording_) recording_->Pause(true);
    player_->BeforeFrame();
    if (recording_) recording_->Pause(false);
    PauseAllocationTrace(false);
    auto t1 = Clock::now();
    const double cpu = ThreadCpuSeconds();
    const long long before = Allocations();
    engine_->RunFrame(kFrameTime);
    frameAllocations_ = Allocations() - before;
    engineCpuSeconds_ += ThreadCpuSeconds() - cpu;
    auto t2 = Clock::now();
    playerSeconds_ += std::chrono::duration<double>(t1 - t0).count();
    engineSeconds_ += std::chrono::duration<double>(t2 - t1).count();
    if (auto r = player_->TakeResult()) result_ = r;
    return !result_;
}

bool LevelSession::ReachLevel(const std::string& scene, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Checked before each frame, so a scene that becomes active during the very last allowed
        // frame still gives false.
        if (engine_->ActiveScene() && engine_->ActiveScene()->Name() == scene) return true;
        if (!Frame()) return false;
    }
    return false;
}

}  // namespace Quillway::Bench
