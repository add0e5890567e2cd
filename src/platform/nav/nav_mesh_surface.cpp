/*
 * Collects scene geometry, has it built into a navigation mesh and keeps the surface registered
 * with the scene's NavigationSystem. BuildNavMesh does the work before it returns; UpdateNavMesh
 * hands a snapshot to a worker job, and PollUpdate has to be called until it returns false to
 * bring the result in. Both routes end in Adopt, which replaces the mesh on success and keeps the
 * old one on failure.
 */
#include "platform/nav/nav_mesh_surface.h"

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/collider_nav_geometry.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/collider.h"

namespace Quillway::Platform {

QW_REGISTER_RECORD(NavMeshBuildSettings, "Platform.NavMeshBuildSettings");
QW_REGISTER_BEHAVIOUR(NavMeshSurface, "Platform.NavMeshSurface");

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& t) {
    t.Field("walkableLayers", &NavMeshSurface::walkableLayers).Field("obstacleLayers", &NavMeshSurface::obstacleLayers);
    t.Field("includeTriggers", &NavMeshSurface::includeTriggers).Field("buildOnStart", &NavMeshSurface::buildOnStart);
    t.Field("settings", &NavMeshSurface::settings);
}

void NavMeshSurface::Start() {
    if (buildOnStart && !HasData()) BuildNavMesh();
}

void NavMeshSurface::OnEnable() { AddData(); }

void NavMeshSurface::OnDisable() { RemoveData(); }

void NavMeshSurface::OnDestroy() { RemoveData(); }

void NavMeshSurface::AddData() { GetScene().Module<NavigationSystem>().Register(*this); }

void NavMeshSurface::RemoveData() {
    // Unlike in AddData, the module is looked up and tested, so removal does nothing in a scene
    // without a NavigationSystem.
    if (auto* nav = GetScene().FindModule<NavigationSystem>()) nav->Unregister(*this);
}

NavMeshInput NavMeshSurface::CollectGeometry() const {
    NavMeshInput input;
    for (auto& object : GetScene().Objects()) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
        int layer = object->Layer();
        // Obstacle layers are tested first, so a layer in both masks counts as obstacle.
        NavMeshGeometry* target = obstacleLayers.Contains(layer)   ? &input.obstacles
                                  : walkableLayers.Contains(layer) ? &input.walkable
                                                                   : nullptr;
        if (!target) continue;
        for (auto& component : object->Components()) {
            if (!component->Enabled()) continue;
            // A component that is both a collider and a source is added once, as a collider.
            if (auto* collider = dynamic_cast<const Collider*>(component.get())) {
                if (collider->isTrigger && !includeTriggers) continue;
                ColliderNavGeometry::Append(*collider, *target);
            } else if (auto* source = dynamic_cast<const INavMeshSource*>(component.get())) {
                if (source->IsNavTrigger() && !includeTriggers) continue;
                source->AppendNavGeometry(*target);
            }
        }
    }
    return input;
}

bool NavMeshSurface::BuildNavMesh() {
    std::string error;
    // A running job is left alone, so its mesh replaces this one if it later succeeds.
    auto data = NavMeshBuilder::Build(CollectGeometry(), settings, &error);
    Adopt(data, error);
    return data != nullptr;
}

void NavMeshSurface::UpdateNavMesh() {
    NavMeshInput input = CollectGeometry();
    // One job runs at a time, and a newer request overwrites the one waiting. The waiting geometry
    // dates from this call, while the settings are read when its job starts.
    if (job_) {
        queued_ = std::make_unique<NavMeshInput>(std::move(input));
        return;
    }
    StartJob(std::move(input));
}

void NavMeshSurface::StartJob(NavMeshInput input) {
    job_ = std::make_unique<NavMeshBuildJob>(std::move(input), settings);
    GetScene().Module<NavigationSystem>().WatchBuild(*this);
}

bool NavMeshSurface::PollUpdate() {
    if (!job_) return false;
    if (!job_->IsDone()) return true;
    auto data = job_->TakeResult();
    // Copied because Error() returns a reference, and the job is destroyed on the next line.
    std::string error = job_->Error();
    job_.reset();
    Adopt(std::move(data), error);
    if (queued_) {
        // Emptied before the new job starts, so the same request can't run twice.
        auto next = std::move(queued_);
        StartJob(std::move(*next));
    }
    // True when a queued request has just started, which tells the caller to keep polling.
    return job_ != nullptr;
}

void NavMeshSurface::Adopt(std::shared_ptr<NavMeshData> data, const std::string& error) {
    if (!data) {
        // data_ is not touched here, so queries go on with the earlier mesh if there is one.
        lastError_ = error;
        Log::Warning("NavMeshSurface on '" + Object().Name() + "': navigation mesh not built: " + error +
                     (HasData() ? " (the previous mesh stays)" : ""));
        return;
    }
    lastError_.clear();
    data_ = std::move(data);
    ++buildCount_;
    // A surface that is not registered still stores its new mesh, but the system is not notified.
    if (auto* nav = GetScene().FindModule<NavigationSystem>(); nav && nav->IsRegistered(*this)) nav->Touch();
}

}  // namespace Quillway::Platform
