/*
 * Answers position, route and line queries on a finished Detour mesh. Detour searches from a
 * polygon, so a query first snaps its points to the nearest polygon inside a search box and gives
 * up when there is none. The methods are const, yet a route search rewrites the node pool inside
 * the shared query object, so calls must not overlap.
 */
#include "platform/nav/nav_mesh_data.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace Quillway::Platform {

namespace {

// Routes longer than this many polygons are refused rather than cut short.
constexpr int kMaxPathPolygons = 4096;
constexpr int kMaxStraightPoints = 1024;

// Detour reads three floats from this address, so Vec3 must hold x, y and z next to each other in
// that order.
const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

NavMeshData::NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, NavMeshBuildSettings settings, Vec3 boundsMin,
                         Vec3 boundsMax, int polygonCount)
    : mesh_(mesh),
      query_(query),
      settings_(settings),
      boundsMin_(boundsMin),
      boundsMax_(boundsMax),
      polygonCount_(polygonCount) {}

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first. Freeing the mesh also releases its tile
    // data.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::optional<Vec3> NavMeshData::SamplePosition(Vec3 point, Vec3 extents) const {
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    Vec3 nearest;
    // An empty search box is a success with ref left at 0, so both tests are needed.
    if (dtStatusFailed(query_->findNearestPoly(F(point), F(extents), &filter, &ref, &nearest.x)) || !ref)
        return std::nullopt;
    return nearest;
}

std::vector<Vec3> NavMeshData::FindPath(Vec3 start, Vec3 end, Vec3 extents) const {
    dtQueryFilter filter;
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 from, to;
    query_->findNearestPoly(F(start), F(extents), &filter, &startRef, &from.x);
    query_->findNearestPoly(F(end), F(extents), &filter, &endRef, &to.x);
    // The two statuses can be ignored, because a search that fails or finds nothing leaves its ref
    // at 0.
    if (!startRef || !endRef) return {};

    std::vector<dtPolyRef> polys(kMaxPathPolygons);
    int count = 0;
    dtStatus status =
        query_->findPath(startRef, endRef, &from.x, &to.x, &filter, polys.data(), &count, kMaxPathPolygons);
    // A partial result ends at the polygon nearest the goal: the goal itself is out of reach.
    if (dtStatusFailed(status) || count == 0 || polys[count - 1] != endRef) return {};

    std::vector<float> points(kMaxStraightPoints * 3);
    int pointCount = 0;
    // findPath gives only a corridor of polygons; this pulls a line taut through it and returns
    // the corners.
    status = query_->findStraightPath(&from.x, &to.x, polys.data(), count, points.data(), nullptr, nullptr, &pointCount,
                                      kMaxStraightPoints);
    // When the corners don't fit, Detour still reports success with the first ones, so the detail
    // bit is tested to avoid returning a shortened route.
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) return {};
    std::vector<Vec3> path;
    path.reserve(pointCount);
    for (int i = 0; i < pointCount; ++i) path.push_back(V(&points[i * 3]));
    return path;
}

std::optional<NavRaycastHit> NavMeshData::Raycast(Vec3 start, Vec3 end, Vec3 extents) const {
    dtQueryFilter filter;
    dtPolyRef startRef = 0;
    Vec3 from;
    query_->findNearestPoly(F(start), F(extents), &filter, &startRef, &from.x);
    if (!startRef) return std::nullopt;
    float t = 0;
    Vec3 normal;
    std::vector<dtPolyRef> polys(kMaxPathPolygons);
    int count = 0;
    if (dtStatusFailed(
            query_->raycast(startRef, &from.x, F(end), &filter, &t, &normal.x, polys.data(), &count, kMaxPathPolygons)))
        return std::nullopt;
    NavRaycastHit hit;
    hit.hit = t <= 1.0f;  // Detour reports FLT_MAX when the line reaches its end
    hit.fraction = hit.hit ? t : 1.0f;
    // t runs from the snapped start to the end as given: from x = 2 to x = 10, t = 0.25 stops at x
    // = 4.
    hit.point = hit.hit ? from + (end - from) * t : end;
    hit.normal = hit.hit ? normal : Vec3{};
    // The mesh's height at the stopping point, when it is on the mesh.
    if (auto onMesh = SamplePosition(hit.point, extents)) hit.point.y = onMesh->y;
    return hit;
}

}  // namespace Quillway::Platform
