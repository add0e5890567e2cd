#include "support/test_engine.h"

#include <cstdlib>

namespace Quillway::Testing {

std::filesystem::path TestEngine::ContentDir() {
    if (const char* env = std::getenv("QW_CONTENT_DIR"); env && *env) return env;
    return std::filesystem::path(QW_SOURCE_DIR) / "content";
}

TestEngine::TestEngine(std::filesystem::path contentRoot, Platform::EngineConfig config) {
    config.contentRoot = contentRoot.empty() ? ContentDir() : contentRoot;
    if (config.dataDir.empty()) config.dataDir = std::filesystem::temp_directory_path() / "quillway-test-data";
    engine_ = std::make_unique<Platform::Engine>(config);
}

Platform::Scene& TestEngine::NewScene(const std::string& name) {
    return engine_->AdoptScene(std::make_unique<Platform::Scene>(name));
}

}  // namespace Quillway::Testing
