/*
 * Runs one navigation-mesh build on its own thread while the owner polls IsDone and then takes the
 * result. Job and worker each hold the Shared state, so either may finish first. The release store
 * to done, paired with the acquire load in IsDone, makes result and error visible to the owner, so
 * neither may be read before done is set.
 */
#include "platform/nav/nav_mesh_build_job.h"

#include <mutex>
#include <system_error>

#include "platform/nav/nav_mesh_builder.h"

namespace Quillway::Platform {

namespace {
// Counts detached workers as well; a worker lowers it after setting done, so it can briefly
// include a finished job.
std::atomic<int> runningWorkers{0};
std::mutex hookMutex;
std::function<void()> workerHook;
}  // namespace

struct NavMeshBuildJob::Shared {
    NavMeshInput input;
    NavMeshBuildSettings settings;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::shared_ptr<NavMeshData> result;  // written by the worker before `done`, read after
    std::string error;
};

NavMeshBuildJob::NavMeshBuildJob(NavMeshInput input, NavMeshBuildSettings settings)
    : shared_(std::make_shared<Shared>()) {
    shared_->input = std::move(input);
    shared_->settings = settings;
    std::function<void()> hook;
    {
        // The hook is copied under the lock and called outside it, so a slow hook does not block
        // SetWorkerHookForTest, and a later change leaves this job alone.
        std::lock_guard lock(hookMutex);
        hook = workerHook;
    }
#ifdef __EMSCRIPTEN__
    // A page has no worker threads without cross-origin isolation: the build runs here, at once.
    if (hook) hook();
    shared_->result = NavMeshBuilder::Build(shared_->input, shared_->settings, &shared_->error, &shared_->cancel);
    shared_->input = {};
    shared_->done.store(true, std::memory_order_release);
    started_ = true;
    return;
#endif
    // Raised before the thread starts, so the worker's decrement cannot come first; a failed start
    // takes it back.
    runningWorkers.fetch_add(1);
    try {
        thread_ = std::thread([state = shared_, hook = std::move(hook)] {
            if (hook) hook();
            state->result = NavMeshBuilder::Build(state->input, state->settings, &state->error, &state->cancel);
            // Releases the input geometry when the build ends, not when the job is destroyed.
            state->input = {};
            state->done.store(true, std::memory_order_release);
            runningWorkers.fetch_sub(1);
        });
        started_ = true;
    } catch (const std::system_error& e) {
        runningWorkers.fetch_sub(1);
        shared_->error = std::string("no worker thread: ") + e.what();
        // A failed start also counts as done, so a polling owner gets a null result and the error
        // instead of waiting forever.
        shared_->done.store(true, std::memory_order_release);
    }
}

NavMeshBuildJob::~NavMeshBuildJob() {
    if (!thread_.joinable()) return;
    if (IsDone()) {
        thread_.join();  // the worker has only its return left
    } else {
        // Asks the build to stop and detaches, so destruction does not wait for it; the worker's
        // own reference keeps the state alive.
        shared_->cancel.store(true);
        thread_.detach();
    }
}

bool NavMeshBuildJob::IsDone() const { return shared_->done.load(std::memory_order_acquire); }

// The result is moved out, so a second call returns null, as does a call before the build is done.
std::shared_ptr<NavMeshData> NavMeshBuildJob::TakeResult() {
    if (!IsDone()) return nullptr;
    if (thread_.joinable()) thread_.join();
    return std::move(shared_->result);
}

// The worker may still be writing the error text, so a fixed string stands in until done is set.
const std::string& NavMeshBuildJob::Error() const {
    static const std::string running = "still building";
    return IsDone() ? shared_->error : running;
}

int NavMeshBuildJob::RunningWorkers() { return runningWorkers.load(); }

void NavMeshBuildJob::SetWorkerHookForTest(std::function<void()> hook) {
    std::lock_guard lock(hookMutex);
    workerHook = std::move(hook);
}

}  // namespace Quillway::Platform
