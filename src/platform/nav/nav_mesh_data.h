#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/nav/nav_mesh_build_settings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace Quillway::Platform {

struct NavRaycastHit {
    bool hit = false;       // false: the straight line stays on the mesh up to its end
    Vec3 point;             // where the line leaves the mesh (the end when there is no hit)
    Vec3 normal;            // of the edge that was hit, horizontal
    float fraction = 1.0f;  // along the line, 0..1
};

// A built navigation mesh with its query object. Immutable after the build, so it can be built
// on a worker and handed to the main thread whole. Queries use one scratch query object and are
// for one thread at a time (the main thread).
class NavMeshData {
public:
    // Takes ownership of both (freed with the Detour allocator).
    NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, NavMeshBuildSettings settings, Vec3 boundsMin, Vec3 boundsMax,
                int polygonCount);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Half extents of the box searched around a point to find the mesh under it.
    static constexpr Vec3 kDefaultExtents{1.0f, 2.0f, 1.0f};

    // The corners of the shortest route over the mesh, from the mesh point nearest `start` to
    // the one nearest `end` (both included). Empty when either is off the mesh (beyond
    // `extents`) or the end cannot be reached from the start.
    std::vector<Vec3> FindPath(Vec3 start, Vec3 end, Vec3 extents = kDefaultExtents) const;
    // The nearest point of the mesh within `extents` of `point`.
    std::optional<Vec3> SamplePosition(Vec3 point, Vec3 extents = kDefaultExtents) const;
    // Walks the straight line from `start` (projected onto the mesh) toward `end` over the mesh.
    // nullopt when `start` is off the mesh.
    std::optional<NavRaycastHit> Raycast(Vec3 start, Vec3 end, Vec3 extents = kDefaultExtents) const;

    const NavMeshBuildSettings& Settings() const { return settings_; }
    Vec3 BoundsMin() const { return boundsMin_; }
    Vec3 BoundsMax() const { return boundsMax_; }
    int PolygonCount() const { return polygonCount_; }

private:
    dtNavMesh* mesh_;
    dtNavMeshQuery* query_;
    NavMeshBuildSettings settings_;
    Vec3 boundsMin_, boundsMax_;
    int polygonCount_;
};

}  // namespace Quillway::Platform
