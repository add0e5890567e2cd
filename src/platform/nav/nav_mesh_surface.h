#pragma once
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/type_registry.h"
#include "platform/math/layer_bits.h"
#include "platform/nav/nav_mesh_build_job.h"
#include "platform/nav/nav_mesh_build_settings.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_geometry.h"

namespace Quillway::Platform {

template <class T>
class TypeBuilder;

// A navigation mesh built from the scene's geometry: the enabled colliders (and other
// navigation sources) of active objects on `walkableLayers` are floor, those on `obstacleLayers` carve
// holes (an object on both counts as obstacle). Trigger volumes count only with
// `includeTriggers`. While enabled, the surface is registered with the scene's NavigationSystem,
// which answers route queries with its mesh.
//
// BuildNavMesh() builds at once. UpdateNavMesh() snapshots the geometry now and builds on a
// worker; the navigation system swaps the new mesh in at the end of a later frame, and until then
// the old mesh keeps answering. A request while a build runs is queued (the newest snapshot wins),
// so at most one worker per surface runs. Destroying the surface or its scene lets a running
// worker finish on its own.
class NavMeshSurface : public Behaviour {
public:
    LayerBits walkableLayers = LayerBits::All();
    LayerBits obstacleLayers{};
    bool includeTriggers = false;
    bool buildOnStart = false;  // for scenes where nothing else asks for a build
    NavMeshBuildSettings settings;

    static void Describe(TypeBuilder<NavMeshSurface>& t);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The floor and obstacle triangles of the scene as it is now (main thread).
    NavMeshInput CollectGeometry() const;
    // Builds now; on failure the old mesh stays, the reason is logged and kept in LastError().
    bool BuildNavMesh();
    // Starts a background rebuild from the scene as it is now; returns at once.
    void UpdateNavMesh();
    bool IsUpdating() const { return job_ != nullptr; }

    // Registers this surface's mesh with the navigation system (again); RemoveData takes it out.
    void AddData();
    void RemoveData();

    const std::shared_ptr<NavMeshData>& Data() const { return data_; }
    bool HasData() const { return data_ != nullptr; }
    // Counts the meshes adopted so far (builds and finished updates).
    int BuildCount() const { return buildCount_; }
    const std::string& LastError() const { return lastError_; }

    // Called by the navigation system at the end of each frame while an update runs; adopts a
    // finished result and starts a queued one. False once nothing is left in flight.
    bool PollUpdate();

private:
    void Adopt(std::shared_ptr<NavMeshData> data, const std::string& error);
    void StartJob(NavMeshInput input);

    std::shared_ptr<NavMeshData> data_;
    std::unique_ptr<NavMeshBuildJob> job_;
    std::unique_ptr<NavMeshInput> queued_;
    int buildCount_ = 0;
    std::string lastError_;
};

}  // namespace Quillway::Platform
