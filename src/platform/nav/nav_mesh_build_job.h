#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/nav/nav_mesh_build_settings.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_geometry.h"

namespace Quillway::Platform {

// One navigation-mesh build on a worker thread. The owner starts it with a snapshot of the
// geometry taken on the main thread, polls IsDone() and takes the result; nothing blocks on the
// worker. Destroying an unfinished job asks the worker to stop at its next stage and lets it go:
// the worker owns its input and its result slot, so it never touches the job or its owner again.
class NavMeshBuildJob {
public:
    NavMeshBuildJob(NavMeshInput input, NavMeshBuildSettings settings);
    ~NavMeshBuildJob();
    NavMeshBuildJob(const NavMeshBuildJob&) = delete;
    NavMeshBuildJob& operator=(const NavMeshBuildJob&) = delete;

    // False when no thread could be started (the job is then done, with the reason as error).
    bool Started() const { return started_; }
    bool IsDone() const;
    // Once done: the mesh, or nullptr with Error() saying why.
    std::shared_ptr<NavMeshData> TakeResult();
    const std::string& Error() const;

    // Workers still running anywhere in the process, including let-go ones.
    static int RunningWorkers();
    // Called on each worker before it builds; lets tests hold workers at a known point.
    static void SetWorkerHookForTest(std::function<void()> hook);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace Quillway::Platform
