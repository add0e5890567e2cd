#pragma once
#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"

namespace Quillway::Testing {

// An engine over the real content folder (or another), with a fixed frame time, for tests.
class TestEngine {
public:
    explicit TestEngine(std::filesystem::path contentRoot = {}, Platform::EngineConfig config = {});
    ~TestEngine();
    Platform::Engine& engine() { return *engine_; }
    Platform::Scene& scene() { return *engine_->ActiveScene(); }
    // A fresh empty scene built in code, already started.
    Platform::Scene& NewScene(const std::string& name = "Test");
    void Frame(float dt = 1.0f / 60.0f) { engine_->RunFrame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    static std::filesystem::path ContentDir();

private:
    std::unique_ptr<Platform::Engine> engine_;
    std::filesystem::path ownedDataDir_;
};

}  // namespace Quillway::Testing
