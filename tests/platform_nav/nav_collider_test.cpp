/*
 * Turns physics colliders into navigation geometry and checks the result at two levels. The first
 * test hands single colliders to ColliderNavGeometry and compares the bounds of the vertices with
 * corners worked out by hand. The second places colliders in a scene, lets a NavMeshSurface
 * collect them by layer, and judges the mesh by the routes NavigationSystem finds. A changed flag
 * or a disabled collider shows up in those routes through the next BuildNavMesh, so each change is
 * followed by a new build.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/scene.h"
#include "platform/nav/collider_nav_geometry.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

constexpr int kGround = 0;
constexpr int kObstacle = 9;
constexpr int kWater = 4;

SceneObject& Place(Scene& scene, const char* name, int layer, Vec3 position, Vec3 scale = Vec3::One(),
                   Quat rotation = Quat::Identity()) {
    auto& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale(scale);
    o.GetTransform().SetRotation(rotation);
    return o;
}

struct Bounds {
    // The limits start inside out so that the first vertex replaces both. Geometry without
    // vertices would leave min above max.
    Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};
Bounds BoundsOf(const NavMeshGeometry& g) {
    Bounds b;
    for (Vec3 v : g.vertices) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
    }
    return b;
}

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(ColliderNavGeometry, ShapesFollowTheirObjectsPoseScaleAndCentre) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    struct Case {
        const char* name;
        Collider* collider;
        Vec3 min, max;
        float tolerance;  // round shapes are enclosed by a polyhedron a little larger
    };
    // The centre offset lifts the box from y = 2 to 2.5. With half extents 1, 0.5 and 2 from the
    // scale it spans x 0 to 2, y 2 to 3 and z 1 to 5.
    auto& box = Place(scene, "box", 0, {1, 2, 3}, {2, 1, 4}).AddComponent<BoxCollider>();
    box.center = {0, 0.5f, 0};
    // A quarter turn about y swaps the sides: the 4 along x ends up along z, so the world bounds
    // are 2 wide and 4 deep.
    auto& turned = Place(scene, "turned", 0, {0, 0, 0}, Vec3::One(), Quat::Euler(0, 90, 0)).AddComponent<BoxCollider>();
    turned.size = {4, 1, 2};
    auto& sphere = Place(scene, "sphere", 0, {0, 1, 0}, {1, 3, 2}).AddComponent<SphereCollider>();
    sphere.radius = 0.5f;  // scaled by the largest axis: 1.5
    auto& capsule = Place(scene, "capsule", 0, {0, 0, 0}).AddComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along z. The height of 4 includes the round ends, so it reaches
    // from z = -2 to 2.
    capsule.direction = 2;
    capsule.radius = 0.5f;
    capsule.height = 4;
    // The expected 2 x 20 follows from scales 0.2 and 2 on a plane that is 10 x 10 unscaled. It
    // has no thickness, so min and max share y = -1.
    auto& plane = Place(scene, "plane", 0, {0, -1, 0}, {0.2f, 1, 2}).AddComponent<MeshCollider>();
    plane.primitive = "Plane";
    Case cases[] = {
        {"box", &box, {0, 2, 1}, {2, 3, 5}, 1e-4f},
        {"turned box", &turned, {-1, -0.5f, -2}, {1, 0.5f, 2}, 1e-4f},
        {"sphere", &sphere, {-1.5f, -0.5f, -1.5f}, {1.5f, 2.5f, 1.5f}, 0.1f},
        {"capsule", &capsule, {-0.5f, -0.5f, -2}, {0.5f, 0.5f, 2}, 0.05f},
        {"plane", &plane, {-1, -1, -10}, {1, -1, 10}, 1e-4f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshGeometry g;
        ASSERT_TRUE(ColliderNavGeometry::Append(*c.collider, g));
        Bounds b = BoundsOf(g);
        ExpectVec(b.min, c.min, c.tolerance);
        ExpectVec(b.max, c.max, c.tolerance);
        // Enclosing, never smaller.
        EXPECT_LE(b.min.x, c.min.x + 1e-4f);
        EXPECT_GE(b.max.x, c.max.x - 1e-4f);
    }
    auto& broken = Place(scene, "broken", 0, {}).AddComponent<MeshCollider>();
    broken.primitive = "Teapot";
    NavMeshGeometry g;
    // An unknown primitive makes Append return false and add nothing, so no partial shape gets
    // into a mesh.
    EXPECT_FALSE(ColliderNavGeometry::Append(broken, g));
    EXPECT_TRUE(g.Empty());
}

TEST(NavMeshSurface, BuildsFromTheScenesColliders) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Place(scene, "Ground", kGround, {0, -0.5f, 0}, {20, 1, 20}).AddComponent<BoxCollider>();
    Place(scene, "Wall", kObstacle, {0, 1, -3}, {2, 2, 6}).AddComponent<BoxCollider>();  // x in [-1, 1], z in [-6, 0]
    // The barrel covers z = 1 to 3, which leaves one unit between it and the wall's end at z = 0.
    auto& barrel = Place(scene, "Barrel", kObstacle, {0, 0.6f, 2}).AddComponent<CapsuleCollider>();
    barrel.radius = 1.0f;
    auto& body = barrel.Object().AddComponent<RigidBody>();
    body.isKinematic = true;
    auto& river = Place(scene, "River", kWater, {0, 0, 0}, {0.2f, 1, 2.2f}).AddComponent<MeshCollider>();
    river.primitive = "Plane";  // 2 x 22, level with the ground, across it
    river.isTrigger = true;
    auto& surface = scene.CreateObject("Navigation").AddComponent<NavMeshSurface>();
    surface.walkableLayers = LayerBits::Of(kGround);
    surface.obstacleLayers = LayerBits::Of(kObstacle);
    surface.obstacleLayers.Set(kWater);
    t.Frames(2);

    ASSERT_TRUE(surface.BuildNavMesh()) << surface.LastError();
    auto& nav = scene.Module<NavigationSystem>();
    auto path = nav.FindPath({-6, 0, 0}, {6, 0, 0});
    ASSERT_GE(path.size(), 3u) << "the gap between wall and barrel is too narrow; the trigger river is ignored";
    for (Vec3 p : path) {
        EXPECT_FALSE(std::fabs(p.x) < 1 && p.z > -6 && p.z < 0) << "inside the wall";
        EXPECT_GE(std::hypot(p.x, p.z - 2), 1.0f) << "inside the barrel";
    }
    float longest = 0;
    for (Vec3 p : path) longest = std::max(longest, std::fabs(p.z));
    // Round the barrel a route must go beyond z = 3, and round the wall's far end beyond z = -6.
    // One through the gap would stay between 0 and 1.
    EXPECT_GT(longest, 3.0f) << "around an end, not through the gap at z = 0..1";

    surface.includeTriggers = true;
    ASSERT_TRUE(surface.BuildNavMesh());
    // The river is 22 long on ground 20 wide, so once it counts there is no way round it.
    EXPECT_TRUE(nav.FindPath({-6, 0, 0}, {6, 0, 0}).empty()) << "the river now counts";

    river.SetEnabled(false);
    barrel.Object().SetActive(false);
    ASSERT_TRUE(surface.BuildNavMesh());
    // The wall is still there, so the query moves to z = 2, straight through the place where the
    // barrel stood.
    path = nav.FindPath({-6, 0, 2}, {6, 0, 2});
    EXPECT_EQ(path.size(), 2u) << "disabled and inactive colliders leave no trace";
}
