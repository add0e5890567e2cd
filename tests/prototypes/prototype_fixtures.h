#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/type_registry.h"
#include "platform/nav/nav_mesh_build_job.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// Sets authored fields by their content names, as a scene file would (values only, no refs).
template <class T>
void Author(T& behaviour, const nlohmann::json& fields) {
    const Platform::TypeInfo* info = Platform::TypeRegistry::Get().Find(typeid(T));
    ASSERT_NE(info, nullptr);
    std::vector<Platform::LoadError> errors;
    Platform::LoadContext ctx;
    ctx.errors = &errors;
    for (auto& [name, value] : fields.items()) {
        const Platform::FieldInfo* field = info->Field(name);
        ASSERT_NE(field, nullptr) << name;
        field->read(&behaviour, value, ctx, "/" + name);
    }
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
}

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
