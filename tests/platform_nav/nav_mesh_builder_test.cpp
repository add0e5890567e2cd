/*
 * Feeds hand-made triangles to NavMeshBuilder and checks the mesh it returns through routes,
 * position samples and raycasts. Each test fills a NavMeshInput with walkable and obstacle
 * geometry, builds, and confirms that a mesh came back before it queries it. Blocked ways are
 * judged by an empty path or by sampling points along the route, since a corner list alone would
 * not show a leg that cuts through an obstacle. Failed builds return nothing and give the reason
 * through the error string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/nav/nav_mesh_builder.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

struct Rect {
    float minX, minZ, maxX, maxZ;
    // The comparisons are strict, so a route that just touches the edge counts as outside.
    bool Contains(Vec3 p) const { return p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ; }
};

NavMeshInput Ground(float half = 10) {
    NavMeshInput in;
    in.walkable.AddQuad({-half, 0, -half}, {half, 0, half});
    return in;
}

// The first point of the route (sampled every 5 cm) inside the rectangle, if any.
std::optional<Vec3> FirstPointInside(const std::vector<Vec3>& path, const Rect& r) {
    // Writing i + 1 < size keeps an empty path from wrapping around in unsigned arithmetic; a path
    // of one point has no leg to sample.
    for (size_t i = 0; i + 1 < path.size(); ++i)
        for (int k = 0; k <= 100; ++k) {
            // Each leg is cut into 100 steps whatever its length, so a leg of 5 units is sampled
            // every 0.05 and one of 12 every 0.12.
            Vec3 p = path[i] + (path[i + 1] - path[i]) * (static_cast<float>(k) / 100.0f);
            if (r.Contains(p)) return p;
        }
    return std::nullopt;
}

// Height is left out because the mesh may lie slightly off the ground; the route test checks y
// separately with a wider tolerance.
float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST(NavMeshBuilder, RouteGoesAroundAnObstacleAndEndsAtStartAndEnd) {
    NavMeshInput in = Ground();
    // AddBox takes a centre and half extents: this wall covers x -1 to 1, y 0 to 2 and z -4 to 4,
    // which leaves ground free beyond both ends.
    in.obstacles.AddBox({0, 1, 0}, {1, 1, 4});  // a wall across the direct line
    NavMeshBuildSettings settings;
    auto mesh = NavMeshBuilder::Build(in, settings);
    ASSERT_TRUE(mesh);

    Vec3 start{-6, 0, 0}, end{6, 0, 0};
    auto path = mesh->FindPath(start, end);
    ASSERT_GE(path.size(), 3u) << "a route around the wall needs at least one corner";
    EXPECT_LT(FlatDistance(path.front(), start), 0.05f);
    EXPECT_LT(FlatDistance(path.back(), end), 0.05f);
    // The route keeps the agent's radius (less a cell of rounding) from the wall.
    float keep = settings.agentRadius - settings.cellSize;
    // The wall's footprint is grown by the clearance on each side, so a corner cut too tightly is
    // caught as well as a route through the wall. A radius of 0.6 with a cell of 0.25 would give a
    // margin of 0.35.
    auto inside = FirstPointInside(path, {-1 - keep, -4 - keep, 1 + keep, 4 + keep});
    // The message is only evaluated when the check fails, that is when inside holds a point, so
    // the empty optional is not dereferenced.
    EXPECT_FALSE(inside) << "route passes through the obstacle at " << inside->x << ", " << inside->z;
    for (Vec3 p : path) EXPECT_NEAR(p.y, 0, 0.15f);

    // Without the wall the same query is one straight segment.
    auto open = NavMeshBuilder::Build(Ground(), settings);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->FindPath(start, end).size(), 2u);
}

TEST(NavMeshBuilder, NoRouteAcrossAGapOrAnUnwalkableStrip) {
    struct Case {
        const char* name;
        NavMeshInput input;
    };
    NavMeshInput gap;  // two platforms 2 units apart, nothing in between
    gap.walkable.AddQuad({-10, 0, -10}, {-1, 0, 10});
    gap.walkable.AddQuad({1, 0, -10}, {10, 0, 10});
    NavMeshInput water = Ground();  // a water plane level with the ground, across its whole width
    // The strip runs from z = -11 to 11 on ground that ends at 10, so there is no way round its
    // ends. The other strips laid on full ground do the same.
    water.obstacles.AddQuad({-1, 0, -11}, {1, 0, 11});
    NavMeshInput sunkenWater = Ground();  // just under the ground's surface
    sunkenWater.obstacles.AddQuad({-1, -0.2f, -11}, {1, -0.2f, 11});
    NavMeshInput wall = Ground();
    wall.obstacles.AddBox({0, 2, 0}, {0.5f, 2, 11});
    NavMeshInput trench;  // the gap is a ditch deeper than the agent can climb
    trench.walkable.AddQuad({-10, 0, -10}, {-1, 0, 10});
    trench.walkable.AddQuad({-1, -2, -10}, {1, -2, 10});
    trench.walkable.AddQuad({1, 0, -10}, {10, 0, 10});
    Case cases[] = {{"gap", gap}, {"water", water}, {"sunken water", sunkenWater}, {"wall", wall}, {"trench", trench}};

    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto mesh = NavMeshBuilder::Build(c.input, {}, &error);
        ASSERT_TRUE(mesh) << error;
        EXPECT_TRUE(mesh->SamplePosition({-5, 0, 0})) << "the near side is walkable";
        EXPECT_TRUE(mesh->SamplePosition({5, 0, 0})) << "the far side is walkable";
        // The small search box matters: it reaches 0.3 to the side, while the narrowest strip is
        // 0.5 to each side. It also reaches just 0.5 down, so the trench floor at y = -2 is not
        // found.
        EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, {0.3f, 0.5f, 0.3f})) << "the strip itself is not";
        EXPECT_TRUE(mesh->FindPath({-5, 0, 0}, {5, 0, 0}).empty());
        // Without this a mesh that refuses every route would pass the check above.
        EXPECT_FALSE(mesh->FindPath({-5, 0, 0}, {-5, 0, 6}).empty()) << "routes on one side still work";
    }
}

TEST(NavMeshBuilder, ObstacleAboveTheAgentsHeightDoesNotBlock) {
    NavMeshInput in = Ground();
    // The underside is at y = 3.5. The bridge spans the full width, so if it did block there would
    // be no route at all.
    in.obstacles.AddBox({0, 4, 0}, {1, 0.5f, 11});  // a bridge overhead
    auto mesh = NavMeshBuilder::Build(in, {});
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->FindPath({-5, 0, 0}, {5, 0, 0}).size(), 2u);
}

TEST(NavMeshBuilder, SameInputGivesTheSameMeshAndRoute) {
    NavMeshInput in = Ground();
    in.obstacles.AddBox({1, 1, -2}, {2, 1, 1}, Quat::Euler(0, 30, 0));
    in.obstacles.AddBox({-3, 1, 3}, {1, 1, 2});
    auto a = NavMeshBuilder::Build(in, {});
    auto b = NavMeshBuilder::Build(in, {});
    // Both meshes come from the same input object, and the comparisons below are exact, with no
    // tolerance: a build that depended on memory addresses or thread timing could fail here.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->PolygonCount(), b->PolygonCount());
    auto pa = a->FindPath({-8, 0, -8}, {8, 0, 8});
    auto pb = b->FindPath({-8, 0, -8}, {8, 0, 8});
    ASSERT_FALSE(pa.empty());
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].x, pb[i].x);
        EXPECT_EQ(pa[i].y, pb[i].y);
        EXPECT_EQ(pa[i].z, pb[i].z);
    }
}

TEST(NavMeshBuilder, QueriesOffTheMeshFindNothing) {
    auto mesh = NavMeshBuilder::Build(Ground(5), {});
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->SamplePosition({20, 0, 0}));
    EXPECT_TRUE(mesh->FindPath({0, 0, 0}, {20, 0, 0}).empty());
    // An empty result means the ray could not start on the mesh. That differs from a ray that ran
    // without a hit, which returns a value with hit false.
    EXPECT_FALSE(mesh->Raycast({20, 0, 0}, {0, 0, 0}));
    auto near = mesh->SamplePosition({5.2f, 0.5f, 0});
    ASSERT_TRUE(near) << "a point just beyond the edge snaps onto the mesh";
    EXPECT_LT(near->x, 5.0f);
}

TEST(NavMeshBuilder, RaycastStopsAtAnObstacleAndPassesOpenGround) {
    NavMeshInput in = Ground();
    in.obstacles.AddBox({0, 1, 0}, {1, 1, 4});
    auto mesh = NavMeshBuilder::Build(in, {});
    ASSERT_TRUE(mesh);
    auto blocked = mesh->Raycast({-6, 0, 0}, {6, 0, 0});
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(blocked->hit);
    EXPECT_LT(blocked->point.x, -1.0f);
    // The wall's face is at x = -1, but the ray stops earlier because the mesh ends about an
    // agent's radius before it.
    EXPECT_GT(blocked->point.x, -2.0f);
    EXPECT_LT(blocked->normal.x, -0.9f) << "the wall's face looks back toward the start";
    // At z = 6 the ray passes the wall's end at z = 4 with room to spare, and its end point is
    // then the target itself.
    auto clear = mesh->Raycast({-6, 0, 6}, {6, 0, 6});
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->hit);
    EXPECT_FLOAT_EQ(clear->point.x, 6.0f);
}

TEST(NavMeshBuilder, RefusesBadInputWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        NavMeshInput input;
        NavMeshBuildSettings settings;
        const char* reason;
    };
    NavMeshInput notFinite = Ground();
    notFinite.walkable.vertices[1].x = nan;
    NavMeshInput badIndex = Ground();
    // The index sits in the quad's second triangle and points far past its vertices.
    badIndex.walkable.indices[4] = 99;
    NavMeshInput badObstacle = Ground();
    // Two indices cannot make up a triangle.
    badObstacle.obstacles.indices = {0, 1};
    NavMeshBuildSettings zeroCell;
    zeroCell.cellSize = 0;
    NavMeshBuildSettings steep;
    steep.maxSlope = 90;
    NavMeshInput wallOnly;  // vertical only: nothing to stand on
    wallOnly.walkable.AddTriangle({0, 0, 0}, {0, 3, 0}, {0, 0, 3});
    NavMeshInput narrow;  // a ledge narrower than the agent
    // The ledge is 0.6 wide. Keeping the agent's radius from both edges leaves no floor, so the
    // build fails although walkable triangles were given.
    narrow.walkable.AddQuad({-5, 0, -0.3f}, {5, 0, 0.3f});
    Case cases[] = {
        {"empty", {}, {}, "no walkable geometry"},     {"not finite", notFinite, {}, "not a finite number"},
        {"index", badIndex, {}, "out of range"},       {"obstacle indices", badObstacle, {}, "multiple of 3"},
        {"cell size", Ground(), zeroCell, "cellSize"}, {"slope", Ground(), steep, "maxSlope"},
        {"huge", Ground(5000), {}, "too large"},       {"wall only", wallOnly, {}, "no walkable floor"},
        {"narrow", narrow, {}, "no walkable floor"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(NavMeshBuilder::Build(c.input, c.settings, &error));
        // Looks for a fragment of the message, so the wording around it can change without
        // breaking the table.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(NavMeshBuilder, ACancelledBuildReturnsNothing) {
    // The flag is set before the build starts, which makes the outcome independent of timing.
    std::atomic<bool> cancel{true};
    std::string error;
    EXPECT_FALSE(NavMeshBuilder::Build(Ground(), {}, &error, &cancel));
    EXPECT_EQ(error, "cancelled");
}

TEST(NavMeshBuilder, RoundObstaclesAreAvoidedByTheirWholeOutline) {
    struct Case {
        const char* name;
        Vec3 capA, capB;
        float radius;
    };
    // The shapes are widest above the ground. The sphere has its centre at 1.5 and radius 2, so at
    // y = 0 it is only about 1.32 wide to each side, yet the route must keep clear of the full 2
    // that the agent's body would meet.
    Case cases[] = {
        {"sphere", {0, 1.5f, 0}, {0, 1.5f, 0}, 2.0f},
        {"lying capsule", {0, 0.8f, -3}, {0, 0.8f, 3}, 1.0f},
        {"standing capsule", {0, 0.5f, 0}, {0, 2.5f, 0}, 1.5f},
    };
    NavMeshBuildSettings settings;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshInput in = Ground();
        in.obstacles.AddCapsule(c.capA, c.capB, c.radius);
        auto mesh = NavMeshBuilder::Build(in, settings);
        ASSERT_TRUE(mesh);
        auto path = mesh->FindPath({-6, 0, 0}, {6, 0, 0});
        ASSERT_GE(path.size(), 3u);
        // Distance in the ground plane from the capsule's axis, sampled along the route.
        float keep = c.radius + settings.agentRadius - settings.cellSize;
        for (size_t i = 0; i + 1 < path.size(); ++i)
            for (int k = 0; k <= 100; ++k) {
                Vec3 p = path[i] + (path[i + 1] - path[i]) * (static_cast<float>(k) / 100.0f);
                // Finds the nearest point on the axis. For the lying capsule a sample at z = 5 is
                // measured from the end at z = 3, while the other two have a single z. The min and
                // max are needed because clamp requires its bounds in order; using capA.x is
                // enough as both ends share x.
                float z = std::clamp(p.z, std::min(c.capA.z, c.capB.z), std::max(c.capA.z, c.capB.z));
                // A fatal check ends the test at the first bad sample instead of printing hundreds
                // of them.
                ASSERT_GE(std::hypot(p.x - c.capA.x, p.z - z), keep) << "at " << p.x << ", " << p.z;
            }
    }
}
