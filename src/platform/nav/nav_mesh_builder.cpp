/*
 * Turns triangles into a Detour navigation mesh in one straight run of Recast stages, each fed by
 * the one before: heightfield, compact heightfield, regions, contours, polygons and height detail,
 * packed at last into Detour data. Settings and geometry are checked first, since later steps
 * divide by the cell sizes and index the vertices without looking again. The Recast objects sit in
 * scope-bound owners, so an early return frees them, while the Detour objects are raw pointers
 * until NavMeshData takes them over. A stage that fails writes its reason through the optional
 * error pointer and ends the build with nullptr.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "platform/math/mathf.h"

namespace Quillway::Platform {

namespace {

constexpr unsigned short kWalkableFlag = 1;  // Detour's default filter rejects polygons with no flag
// Equal to Detour's DT_VERTS_PER_POLYGON; dtCreateNavMeshData refuses a larger value.
constexpr int kMaxVertsPerPolygon = 6;
// Size of the node pool a path search draws on. A search that uses it up ends with a partial
// route, which NavMeshData::FindPath reports as no route.
constexpr int kQueryNodes = 4096;

// Sole owner of an object from a Recast allocator. p is null when the allocation failed, so test p
// before dereferencing.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* ptr) : p(ptr) {}
    ~Owned() {
        if (p) Free(p);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T* Release() {
        T* r = p;
        p = nullptr;
        return r;
    }
};
using Heightfield = Owned<rcHeightfield, rcFreeHeightField>;
using CompactHeightfield = Owned<rcCompactHeightfield, rcFreeCompactHeightfield>;
using ContourSet = Owned<rcContourSet, rcFreeContourSet>;
using PolyMesh = Owned<rcPolyMesh, rcFreePolyMesh>;
using PolyMeshDetail = Owned<rcPolyMeshDetail, rcFreePolyMeshDetail>;

// Returns false in every case, so a check can record its reason and leave in one statement. With a
// null error the message is dropped.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::shared_ptr<NavMeshData> Refuse(std::string* error, std::string message) {
    Fail(error, std::move(message));
    return nullptr;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// After this passes, an index can be used on the vertex array without a further test. With 4
// vertices the indices 0 to 3 pass and 4 fails; 7 indices fail because 7 % 3 is 1.
bool ValidGeometry(const NavMeshGeometry& g, const char* what, std::string* error) {
    int n = static_cast<int>(g.vertices.size());
    for (Vec3 v : g.vertices)
        if (!Finite(v)) return Fail(error, std::string(what) + " geometry has a vertex that is not a finite number");
    if (g.indices.size() % 3 != 0)
        return Fail(error, std::string(what) + " geometry: index count is not a multiple of 3");
    for (int i : g.indices)
        if (i < 0 || i >= n)
            return Fail(error, std::string(what) + " geometry: index " + std::to_string(i) + " is out of range");
    return true;
}

bool ValidSettings(const NavMeshBuildSettings& s, std::string* error) {
    // Infinity would pass v > 0 by itself, hence the isfinite test; NaN fails both.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight))
        return Fail(error, "cellSize and cellHeight must be greater than 0");
    if (!positive(s.agentHeight)) return Fail(error, "agentHeight must be greater than 0");
    if (!std::isfinite(s.agentRadius) || s.agentRadius < 0 || !std::isfinite(s.agentClimb) || s.agentClimb < 0)
        return Fail(error, "agentRadius and agentClimb must be 0 or more");
    if (!std::isfinite(s.maxSlope) || s.maxSlope < 0 || s.maxSlope >= 90)
        return Fail(error, "maxSlope must be in [0, 90)");
    // Keeps the agent within 255 cells in each measure. The defaults give 2.0 / 0.1 = 20, 0.4 /
    // 0.1 = 4 and 0.4 / 0.2 = 2; a cellHeight of 0.005 would make the height 400 cells and is
    // refused.
    if (s.agentHeight / s.cellHeight > 255 || s.agentClimb / s.cellHeight > 255 || s.agentRadius / s.cellSize > 255)
        return Fail(error, "the agent is too large for the cell size: raise cellSize or cellHeight");
    return true;
}

// Walkability from the slope alone, whichever way a triangle faces.
void MarkWalkable(const NavMeshGeometry& g, float maxSlope, std::vector<unsigned char>& areas) {
    // The cosine falls as the angle grows, so the steepest allowed slope becomes a lower limit on
    // the normal's vertical share: 45 degrees gives about 0.707.
    float minUp = std::cos(maxSlope * Mathf::kDeg2Rad);
    areas.assign(g.indices.size() / 3, RC_NULL_AREA);
    for (size_t t = 0; t < areas.size(); ++t) {
        Vec3 a = g.vertices[g.indices[t * 3]], b = g.vertices[g.indices[t * 3 + 1]],
             c = g.vertices[g.indices[t * 3 + 2]];
        Vec3 n = Cross(b - a, c - a);
        float len = n.Length();
        // The vertical share is 1 for flat ground and 0 for a wall. A triangle without area has a
        // zero-length normal: it skips the division and stays RC_NULL_AREA.
        if (len > 0 && std::fabs(n.y) / len >= minUp) areas[t] = RC_WALKABLE_AREA;
    }
}

// Floor spans that an obstacle overlaps, from `climb` below the floor up to the agent's
// clearance, become unwalkable (before erosion, so the agent radius keeps clear of them).
void CarveObstacles(rcCompactHeightfield& chf, const rcHeightfield& obstacles, int climb, int height) {
    for (int z = 0; z < chf.height; ++z)
        for (int x = 0; x < chf.width; ++x) {
            // The same x and z pick the same column in both grids only because Build creates them
            // with equal size, origin and cell size.
            const rcSpan* column = obstacles.spans[x + z * obstacles.width];
            if (!column) continue;
            const rcCompactCell& cell = chf.cells[x + z * chf.width];
            for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
                if (chf.areas[i] == RC_NULL_AREA) continue;
                // Counted in cells up from the shared bmin, as the obstacle spans' smin and smax
                // are, so they compare directly.
                int floor = chf.spans[i].y;
                // With climb 4, height 20 and a floor at 30, an obstacle span blocks when its top
                // is at 26 or more and its bottom at 50 or less. One that starts at 51 leaves the
                // floor walkable. The first match settles it.
                for (const rcSpan* o = column; o; o = o->next)
                    if (static_cast<int>(o->smax) + climb >= floor && static_cast<int>(o->smin) <= floor + height) {
                        chf.areas[i] = RC_NULL_AREA;
                        break;
                    }
            }
        }
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshInput& input, const NavMeshBuildSettings& s,
                                                   std::string* error, const std::atomic<bool>* cancel) {
    // Fail returns false, so negating it both records the reason and yields true. The flag carries
    // no other data, so a relaxed load is enough. A request made during a stage takes effect at
    // the next check after it.
    auto cancelled = [cancel, error] {
        if (cancel && cancel->load(std::memory_order_relaxed)) return !Fail(error, "cancelled");
        return false;
    };
    if (!ValidSettings(s, error)) return nullptr;
    if (!ValidGeometry(input.walkable, "walkable", error) || !ValidGeometry(input.obstacles, "obstacle", error))
        return nullptr;
    if (input.walkable.Empty()) return Refuse(error, "no walkable geometry");

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up, so the agent never gets less clearance than asked; climb rounds
    // down, so it never gets a higher step. A radius of 0.5 over cells of 0.2 is 2.5 and becomes
    // 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxSimplificationError;
    int regionCells = static_cast<int>(s.minRegionSize / s.cellSize);
    // Recast wants an area in cells, so the side is squared: 2.0 / 0.2 is 10 cells, an area of
    // 100.
    cfg.minRegionArea = regionCells * regionCells;
    // Regions below 400 cells are merged into a neighbour where possible. This is a cell count, so
    // its size in world units changes with cellSize.
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kMaxVertsPerPolygon;
    // The two detail values are in world units, unlike the cell counts above: 1.2 and 0.1 with the
    // defaults.
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;

    const auto& wv = input.walkable.vertices;
    const int vertexCount = static_cast<int>(wv.size());
    // Element 0 exists: the index list is not empty and every index was found to be below the
    // vertex count. Recast reads the array as packed x, y, z floats. Only walkable vertices set
    // the bounds, so obstacles never enlarge the grid.
    rcCalcBounds(&wv[0].x, vertexCount, cfg.bmin, cfg.bmax);
    // Room below the floor for obstacles that sit just under it, and above for the clearance.
    cfg.bmin[1] -= s.agentClimb + s.cellHeight;
    // With the defaults a flat floor at y = 0 gets a grid from -0.5 to 2.1.
    cfg.bmax[1] += s.agentHeight + s.cellHeight;
    // Rounds to the nearest cell, so a 10 x 10 floor with 0.2 cells gives 50 x 50, and a side
    // under half a cell gives 0, which is refused below.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    std::vector<unsigned char> areas;
    MarkWalkable(input.walkable, s.maxSlope, areas);
    if (std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) == areas.end())
        return Refuse(error, "no walkable floor: every walkable triangle is steeper than maxSlope");
    if (cfg.width <= 0 || cfg.height <= 0)
        return Refuse(error, "no walkable floor: the geometry is smaller than a cell");
    // Widened before multiplying, because 100000 x 100000 cells would overflow an int. The limit
    // is on the product, so 4096 x 1024 still passes.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells)
        return Refuse(error, "the walkable area is too large for the cell size (" + std::to_string(cfg.width) + " x " +
                                 std::to_string(cfg.height) + " cells): raise cellSize");
    // Recast clamps span heights at RC_SPAN_MAX_HEIGHT, so taller geometry would be flattened at
    // the top instead of failing.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT)
        return Refuse(error, "the walkable geometry is too tall for the cell height: raise cellHeight");

    // Voxelise the floor.
    Heightfield solid(rcAllocHeightfield());
    if (!solid.p || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Refuse(error, "out of memory for the heightfield");
    // areas has one entry per triangle, in index order. The last argument lets spans whose tops
    // lie within the climb merge and keep the walkable mark.
    if (!rcRasterizeTriangles(&ctx, &wv[0].x, vertexCount, input.walkable.indices.data(), areas.data(),
                              input.walkable.TriangleCount(), *solid, cfg.walkableClimb))
        return Refuse(error, "rasterising the walkable geometry failed");
    // The order matters: this filter makes low steps walkable again and would undo the ledge
    // filter if it ran after it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    if (cancelled()) return nullptr;

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Refuse(error, "building the compact heightfield failed");

    // Carve the obstacles out of the floor, on a grid of their own with the same cells.
    if (!input.obstacles.Empty()) {
        Heightfield blocked(rcAllocHeightfield());
        if (!blocked.p ||
            !rcCreateHeightfield(&ctx, *blocked, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return Refuse(error, "out of memory for the obstacle heightfield");
        // The area value has no effect here, since CarveObstacles reads only the spans' heights.
        std::vector<unsigned char> obstacleAreas(input.obstacles.TriangleCount(), RC_WALKABLE_AREA);
        if (!rcRasterizeTriangles(&ctx, &input.obstacles.vertices[0].x,
                                  static_cast<int>(input.obstacles.vertices.size()), input.obstacles.indices.data(),
                                  obstacleAreas.data(), input.obstacles.TriangleCount(), *blocked, 0))
            return Refuse(error, "rasterising the obstacle geometry failed");
        CarveObstacles(*chf, *blocked, cfg.walkableClimb, cfg.walkableHeight);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Refuse(error, "eroding the walkable area failed");
    if (cancelled()) return nullptr;

    // The regions grow from the distance field, so it has to be built first. The border is 0
    // because the mesh is a single tile with no neighbours to match.
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Refuse(error, "building the regions failed");
    ContourSet contours(rcAllocContourSet());
    if (!contours.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Refuse(error, "building the contours failed");
    // Recast reports success even when erosion has left nothing, so emptiness needs its own test.
    if (contours->nconts == 0) return Refuse(error, "no walkable floor is left after the agent's clearance");
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return Refuse(error, "building the polygon mesh failed (too many vertices?)");
    if (pmesh->npolys == 0) return Refuse(error, "no walkable floor is left after the agent's clearance");
    PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Refuse(error, "building the detail mesh failed");
    if (cancelled()) return nullptr;

    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = kWalkableFlag;
    // Fields not set below stay zero, which means no off-mesh connections and tile position 0, 0.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these three in world units, so they come from the settings and not from the
    // rounded cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    // Copies what it needs into a new block, so the Recast meshes can be freed when Build returns.
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize))
        return Refuse(error, "creating the navigation data failed (too many vertices for one mesh?)");

    dtNavMesh* mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns navData once init succeeds. Until then it is still
    // ours, so this branch frees it.
    if (!mesh || dtStatusFailed(mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        dtFreeNavMesh(mesh);
        return Refuse(error, "initialising the navigation mesh failed");
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // The mesh now owns navData, so freeing the mesh releases both; a separate dtFree here would
    // free the block twice.
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return Refuse(error, "initialising the navigation query failed");
    }
    // The bounds are those of the voxel grid, including the vertical margins added above, and not
    // a tight box around the floor.
    return std::make_shared<NavMeshData>(mesh, query, s, Vec3{pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]},
                                         Vec3{pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]}, pmesh->npolys);
}

}  // namespace Quillway::Platform
