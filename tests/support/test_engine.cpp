/*
 * Sets up an engine for one test, choosing its content folder and giving it a data folder of its
 * own, and cleans up afterwards. Scenes built in code are handed to the engine, which owns them
 * from then on.
 */
#include "support/test_engine.h"

#include <unistd.h>
#include <atomic>
#include <cstdlib>

namespace Quillway::Testing {

std::filesystem::path TestEngine::ContentDir() {
    // An empty variable counts as unset and falls through to the source tree.
    if (const char* env = std::getenv("QW_CONTENT_DIR"); env && *env) return env;
    return std::filesystem::path(QW_SOURCE_DIR) / "content";
}

TestEngine::TestEngine(std::filesystem::path contentRoot, Platform::EngineConfig config) {
    config.contentRoot = contentRoot.empty() ? ContentDir() : contentRoot;
    if (config.dataDir.empty()) {
        // A fresh data folder per engine, so stored progress never leaks between tests.
        static std::atomic<int> counter{0};
        config.dataDir = std::filesystem::temp_directory_path() /
                         ("quillway-test-data-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(config.dataDir);
        std::filesystem::create_directories(config.dataDir);
        // Remembered only for a folder made here; one passed in by the caller is never deleted.
        ownedDataDir_ = config.dataDir;
    }
    engine_ = std::make_unique<Platform::Engine>(config);
}

TestEngine::~TestEngine() {
    // The engine goes first, so that nothing it does while shutting down finds its data folder
    // already deleted.
    engine_.reset();
    std::error_code ec;
    if (!ownedDataDir_.empty()) std::filesystem::remove_all(ownedDataDir_, ec);
}

Platform::Scene& TestEngine::NewScene(const std::string& name) {
    return engine_->AdoptScene(std::make_unique<Platform::Scene>(name));
}

}  // namespace Quillway::Testing
