#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/nav/nav_mesh_build_job.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// Holds background navigation builds at their start until released; restores the hook after.
class WorkerGate {
public:
    WorkerGate() {
        Platform::NavMeshBuildJob::SetWorkerHookForTest([f = open_.get_future().share()] { f.wait(); });
    }
    ~WorkerGate() {
        Release();
        Platform::NavMeshBuildJob::SetWorkerHookForTest(nullptr);
    }
    void Release() {
        if (!released_) open_.set_value();
        released_ = true;
    }

private:
    std::promise<void> open_;
    bool released_ = false;
};

// Runs frames until `done` holds, giving the workers a moment between frames; the number of
// frames it took, or -1. Counts frames only, never time.
inline int FramesUntil(TestEngine& t, const std::function<bool()>& done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return i;
        t.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

}  // namespace Quillway::Testing
