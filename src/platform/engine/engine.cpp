#include "platform/engine/engine.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/core/frame_profile.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

namespace Quillway::Platform {

namespace {
// The engine that Current() returns. Each engine remembers the one before it, so nested engines
// must be destroyed in reverse order of creation for the pointer to come back right.
Engine* currentEngine = nullptr;
}

// config_ is declared before content_, so the database can read its root from the already moved-in
// config. Time and Random are static and start over here; the destructor puts back only the
// current engine, not their earlier state.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), content_(std::make_unique<ContentDatabase>(config_.contentRoot)) {
    previous_ = currentEngine;
    currentEngine = this;
    Time::Reset();
    Time::SetFixedDeltaTime(config_.physicsStep);
    Random::Seed(config_.seed);
}

Engine::~Engine() {
    if (scene_) SwitchScene(nullptr);
    // Services go in reverse order of creation; one that looks for another already gone finds none.
    for (size_t i = serviceOrder_.size(); i-- > 0;) {
        EngineService& service = *serviceOrder_[i];
        bySlot_[serviceSlots_[i]] = nullptr;
        services_.erase(typeid(service));
    }
    serviceOrder_.clear();
    serviceSlots_.clear();
    currentEngine = previous_;
}

Engine& Engine::Current() {
    if (!currentEngine) throw std::logic_error("no engine is running");
    return *currentEngine;
}

bool Engine::HasCurrent() { return currentEngine != nullptr; }

void Engine::SetScreenSize(int w, int h) {
    config_.screenWidth = w;
    config_.screenHeight = h;
}

bool Engine::RequestSceneLoad(const std::string& name) {
    if (!ContentDatabase::IsValidSceneName(name)) {
        lastLoadError_ =
            "scene '" + name + "' refused: a scene name is a file name in content/scenes, without folders or '..'";
        Log::Error(lastLoadError_);
        return false;
    }
    pendingLoad_ = {name};
    pendingLoaded_ = nullptr;
    pendingIntoPlay_ = false;
    return true;
}

void Engine::RequestRestartIntoPlay() {
    if (!scene_ || !RequestSceneLoad(scene_->Name())) return;
    pendingIntoPlay_ = true;
}

bool Engine::RequestSceneLoad(std::vector<std::string> candidates, std::function<void(size_t index)> loaded) {
    for (auto& name : candidates)
        if (!ContentDatabase::IsValidSceneName(name)) return RequestSceneLoad(name);
    if (candidates.empty()) return false;
    pendingLoad_ = std::move(candidates);
    pendingLoaded_ = std::move(loaded);
    pendingIntoPlay_ = false;
    return true;
}

bool Engine::LoadSceneNow(const std::string& name, std::vector<LoadError>* errorsOut) {
    std::vector<LoadError> errors;
    auto scene = content_->LoadScene(name, errors);
    if (!scene) {
        lastLoadError_ = "scene '" + name + "' refused:";
        for (auto& e : errors) lastLoadError_ += "\n  " + e.ToString();
        Log::Error(lastLoadError_);
        if (errorsOut) *errorsOut = errors;
        return false;
    }
    lastLoadError_.clear();
    Log::Info("Scene loaded: " + name);
    startsInPlay_ = pendingIntoPlay_;
    pendingIntoPlay_ = false;
    SwitchScene(std::move(scene));
    return true;
}

void Engine::RequestContentReload(std::vector<std::string> changedFiles) {
    // A file saved twice before the next frame is listed once.
    for (auto& f : changedFiles)
        if (std::find(pendingReload_.begin(), pendingReload_.end(), f) == pendingReload_.end())
            pendingReload_.push_back(std::move(f));
    // Kept apart from the list, so a request that names no files still reloads.
    reloadRequested_ = true;
}

bool Engine::ReloadContentNow(const std::vector<std::string>& changedFiles) {
    namespace fs = std::filesystem;
    if (!scene_) return false;
    const std::string name = scene_->Name();
    auto fresh = std::make_unique<ContentDatabase>(config_.contentRoot);
    std::vector<LoadError> errors;
    for (const std::string& rel : changedFiles) {
        std::error_code ec;
        if (fs::path(rel).extension() != ".json" || !fs::is_regular_file(config_.contentRoot / rel, ec)) continue;
        if (rel.starts_with("scenes/"))
            fresh->LoadScene(fs::path(rel).stem().string(), errors);
        else if (rel.starts_with("templates/"))
            fresh->LoadTemplate(rel, errors);
        else
            fresh->LoadAsset(rel, errors);
    }
    std::unique_ptr<Scene> next = fresh->LoadScene(name, errors);
    if (!next || !errors.empty()) {
        bool retry = false;
        for (auto* s : serviceOrder_) retry = s->RetryRefusedReload(changedFiles) || retry;
        if (retry) return false;
        // A problem is said once, not again for each reference that reached it (whose message
        // quotes it).
        std::vector<std::string> all, lines;
        for (auto& e : errors) all.push_back(e.ToString());
        for (size_t i = 0; i < all.size(); ++i) {
            bool echo = std::find(all.begin(), all.begin() + static_cast<long>(i), all[i]) !=
                        all.begin() + static_cast<long>(i);
            for (size_t j = 0; j < all.size() && !echo; ++j)
                echo = all[j].size() < all[i].size() && all[i].find(all[j]) != std::string::npos;
            if (!echo) lines.push_back(all[i]);
        }
        std::string text = "content reload refused; '" + name + "' keeps running:";
        for (auto& line : lines) text += "\n  " + line;
        Log::Error(text);
        shownError_ = text;
        showingReloadError_ = true;
        return false;
    }
    for (const std::string& rel : changedFiles) Log::Info("Reloaded: " + rel);
    // The old scene goes before the content it was read from.
    SwitchScene(nullptr);
    content_ = std::move(fresh);
    EachService([&](EngineService& s) { s.OnContentReloaded(*this, changedFiles); });
    if (showingReloadError_) shownError_.clear();
    showingReloadError_ = false;
    Log::Info("Scene restarted: " + name);
    startsInPlay_ = true;
    SwitchScene(std::move(next));
    return true;
}

// The scene must not be null, as the result is dereferenced.
Scene& Engine::AdoptScene(std::unique_ptr<Scene> scene) {
    SwitchScene(std::move(scene));
    return *scene_;
}

void Engine::SwitchScene(std::unique_ptr<Scene> next) {
    if (scene_) {
        EachService([&](EngineService& s) { s.OnSceneUnloading(*this, *scene_); });
        scene_.reset();
    }
    physicsAccumulator_ = 0;
    scene_ = std::move(next);
    if (!scene_) return;
    ++scenesLoaded_;
    EachService([&](EngineService& s) { s.OnSceneLoaded(*this, *scene_); });
    scene_->Start();
}

// The frame, phase by phase. Keep this list and docs/architecture.md in the same order.
void Engine::RunFrame(float realDelta) {
    Time::BeginFrame(realDelta);
    FrameProfile::BeginFrame();

    // 1. Scene loading, when requested: creation and enable steps by execution order.
    if (!pendingLoad_.empty()) {
        std::vector<std::string> names = std::move(pendingLoad_);
        auto loaded = std::move(pendingLoaded_);
        pendingLoad_.clear();
        pendingLoaded_ = nullptr;
        std::string refusals;
        for (size_t i = 0; i < names.size(); ++i) {
            if (LoadSceneNow(names[i])) {
                if (loaded) loaded(i);
                break;
            }
            refusals += (refusals.empty() ? "" : "\n") + lastLoadError_;
            if (i + 1 < names.size()) Log::Warning("moving on to scene '" + names[i + 1] + "'");
        }
        pendingIntoPlay_ = false;
        if (!lastLoadError_.empty()) lastLoadError_ = refusals;
        // A skipped or refused level is shown over whatever plays, until a later load goes clean.
        if (!refusals.empty())
            ShowError(refusals);
        else if (shownError_ == shownRefusal_)
            ShowError("");
        shownRefusal_ = refusals;
    }
    if (reloadRequested_) {
        std::vector<std::string> changed = std::move(pendingReload_);
        pendingReload_.clear();
        reloadRequested_ = false;
        ReloadContentNow(changed);
    }
    FrameProfile::Mark(FramePhase::SceneLoad);
    // 2. Platform input: events are gathered and routed to widgets.
    EachService([&](EngineService& s) { s.BeginFrame(*this); });
    Scene* scene = scene_.get();
    if (scene) {
        for (auto* m : scene->Modules()) m->RouteInput(*scene);
        FrameProfile::Mark(FramePhase::Input);
        // 3. First-frame steps.
        scene->RunStartSteps();
        FrameProfile::Mark(FramePhase::FirstFrame);
        // 4. Physics steps for the accumulated game time: hooks, the step, then the reports.
        physicsAccumulator_ += Time::DeltaTime();
        int steps = 0;
        const float step = Time::FixedDeltaTime();
        double stepped = Time::GameTime() - physicsAccumulator_;
        while (step > 0 && physicsAccumulator_ >= step && steps < config_.maxPhysicsStepsPerFrame) {
            stepped += step;
            Time::SetFixedTime(stepped);
            scene->RunFixedUpdates();
            FrameProfile::Mark(FramePhase::PhysicsHooks);
            for (auto* m : scene->Modules()) m->StepPhysics(*scene, step);
            FrameProfile::Mark(FramePhase::PhysicsStep);
            for (auto* m : scene->Modules()) m->DispatchPhysicsReports(*scene);
            FrameProfile::Mark(FramePhase::PhysicsReports);
            physicsAccumulator_ -= step;
            ++steps;
        }
        if (steps == config_.maxPhysicsStepsPerFrame) {
            physicsAccumulator_ = 0;
            Time::SetFixedTime(Time::GameTime());
        }
        // 5. Per-frame steps.
        scene->RunUpdates();
        FrameProfile::Mark(FramePhase::Update);
        // 6. Frame tasks and delayed calls whose wait is over.
        scene->RunFrameTasks(Time::DeltaTime());
        FrameProfile::Mark(FramePhase::FrameTasks);
        // 7. Animation.
        // By index: a clip that switches an object on may create a module on the way.
        for (size_t i = 0; i < scene->Modules().size(); ++i) scene->Modules()[i]->Animate(*scene, Time::DeltaTime());
        FrameProfile::Mark(FramePhase::Animation);
        // 8. After-update steps.
        scene->RunLateUpdates();
        FrameProfile::Mark(FramePhase::LateUpdate);
        // 9. Rendering.
        EachService([&](EngineService& s) { s.Render(*this, *scene); });
        FrameProfile::Mark(FramePhase::Render);
        // 10. End of frame: destroyed objects are removed.
        scene->FlushDestroyed();
        for (auto* m : scene->Modules()) m->EndOfFrame(*scene);
    }
    EachService([&](EngineService& s) { s.EndFrame(*this); });
    FrameProfile::Mark(FramePhase::EndOfFrame);
    FrameProfile::EndFrame();
}

}  // namespace Quillway::Platform
