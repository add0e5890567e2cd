#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "physics_fixture.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/camera.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::PhysicsFixture;

namespace {

// Every cast kind, aimed from x = -5 along +x at whatever stands at the origin.
struct Cast {
    const char* name;
    std::function<std::vector<RayHit>(Scene&, LayerBits, QueryTriggers)> run;
};

// Turns a single-hit result into a list of one or none, so that casts returning a bool and casts
// returning all hits can be checked the same way. On a miss the contents of h are dropped.
std::vector<RayHit> One(bool hit, const RayHit& h) { return hit ? std::vector<RayHit>{h} : std::vector<RayHit>{}; }

const std::vector<Cast>& Casts() {
    static const std::vector<Cast> casts = {
        {"Raycast",
         [](Scene& s, LayerBits m, QueryTriggers q) {
             RayHit h;
             bool hit = Physics::Raycast(s, {-5, 0.5f, 0}, {1, 0, 0}, 20, m, h, q);
             return One(hit, h);
         }},
        {"Raycast unlimited",
         [](Scene& s, LayerBits m, QueryTriggers q) {
             RayHit h;
             bool hit = Physics::Raycast(s, {-5, 0.5f, 0}, {1, 0, 0}, Physics::kInfinity, m, h, q);
             return One(hit, h);
         }},
        {"BoxCast",
         [](Scene& s, LayerBits m, QueryTriggers q) {
             RayHit h;
             // The box is turned 30 degrees about the y axis, so the rotated form of the cast goes
             // through the same rules.
             bool hit =
                 Physics::BoxCast(s, {-5, 0.5f, 0}, {0.3f, 0.3f, 0.3f}, {1, 0, 0}, Quat::Euler(0, 30, 0), 20, m, h, q);
             return One(hit, h);
         }},
        {"SphereCastAll",
         [](Scene& s, LayerBits m, QueryTriggers q) {
             return Physics::SphereCastAll(s, {-5, 0.5f, 0}, 0.3f, {1, 0, 0}, 20, m, q);
         }},
        {"SphereCastAll of length 0",
         [](Scene& s, LayerBits m, QueryTriggers q) {
             // With no length to sweep, this one starts at the target instead of at x = -5: a
             // sphere of radius 1 around the box's centre must report it by overlap alone.
             return Physics::SphereCastAll(s, {0, 0.5f, 0}, 1.0f, Vec3::Up(), 0, m, q);
         }},
    };
    return casts;
}

}  // namespace

TEST(Casts, EveryCastHonoursItsMaskSkipsLayerTwoAndTriggersByDefault) {
    struct Case {
        int layer;
        bool trigger;
        // A default-built mask has no layers set and so matches nothing, unlike All().
        LayerBits mask;
        QueryTriggers triggers;
        bool hits;
    };
    const Case cases[] = {
        {5, false, LayerBits::Of(5), QueryTriggers::Global, true},
        {5, false, LayerBits::All(), QueryTriggers::Global, true},
        {5, false, LayerBits::Of(6), QueryTriggers::Global, false},
        {5, false, LayerBits(), QueryTriggers::Global, false},
        {2, false, LayerBits::All(), QueryTriggers::Global, false},  // layer 2 is never cast against
        {2, false, LayerBits::Of(2), QueryTriggers::Collide, false},
        {5, true, LayerBits::All(), QueryTriggers::Global, false},  // triggers are skipped by default
        {5, true, LayerBits::All(), QueryTriggers::Collide, true},
        {5, false, LayerBits::All(), QueryTriggers::Ignore, true},
    };
    for (const Cast& cast : Casts()) {
        for (const Case& c : cases) {
            // A fresh world for each pairing, 5 casts by 9 cases, so no target or trigger setting
            // carries over from the one before.
            PhysicsFixture f;
            auto& target = f.Box("target", {0, 0.5f, 0}, {1, 1, 1}, c.layer);
            f.ColliderOf(target).isTrigger = c.trigger;
            auto hits = cast.run(f.scene(), c.mask, c.triggers);
            // Adds the cast, layer and mask to any failure below; the loops would otherwise hide
            // which pairing failed.
            SCOPED_TRACE(std::string(cast.name) + " layer " + std::to_string(c.layer) + " mask " +
                         std::to_string(c.mask.value));
            // Must stay an ASSERT, since hits[0] is read next and would be out of range on an
            // empty list.
            ASSERT_EQ(hits.size(), c.hits ? 1u : 0u);
            if (c.hits) {
                EXPECT_EQ(hits[0].collider, &f.ColliderOf(target));
                EXPECT_EQ(hits[0].object, &target);
                // The target was never given a rigid body, so a hit on it reports none.
                EXPECT_EQ(hits[0].body, nullptr);
            }
        }
    }
}

TEST(Casts, TheGlobalTriggerRuleApplies) {
    PhysicsFixture f;
    auto& volume = f.Box("volume", {0, 0.5f, 0}, {1, 1, 1});
    f.ColliderOf(volume).isTrigger = true;
    RayHit h;
    EXPECT_FALSE(Physics::Raycast(f.scene(), {-5, 0.5f, 0}, {1, 0, 0}, 20, LayerBits::All(), h));
    // The setting changes what a call without a trigger argument does; an explicit Ignore still
    // wins over it, as the last check shows.
    Physics::SetQueriesHitTriggers(f.scene(), true);
    EXPECT_TRUE(Physics::Raycast(f.scene(), {-5, 0.5f, 0}, {1, 0, 0}, 20, LayerBits::All(), h));
    EXPECT_FALSE(Physics::Raycast(f.scene(), {-5, 0.5f, 0}, {1, 0, 0}, 20, LayerBits::All(), h, QueryTriggers::Ignore));
}

TEST(Casts, RaycastGivesTheNearestHitWithPointNormalDistanceAndBody) {
    PhysicsFixture f;
    f.Box("far", {6, 0.5f, 0}, {1, 1, 1});
    auto& car = f.scene().CreateObject("car");
    car.GetTransform().SetPosition({2, 0.5f, 0});
    // Kinematic, so gravity does not move the car during the frames run below.
    f.Body(car, true);
    // Two colliders in the body's compound; the ray meets the second one first.
    f.Box("rear", {3, 0.5f, 0}, {1, 1, 1}, 0, &car.GetTransform());
    // Its near face is at 1 - 0.5 = 0.5, which from a start at x = -5 gives the distance of 5.5
    // checked below.
    auto& front = f.Box("front", {1, 0.5f, 0}, {1, 1, 1}, 0, &car.GetTransform());
    f.Frames(1);
    RayHit h;
    // The direction has length 2 on purpose: distance must still come out in world units, 5.5 and
    // not 2.75.
    ASSERT_TRUE(Physics::Raycast(f.scene(), {-5, 0.5f, 0}, {2, 0, 0}, 100, LayerBits::All(), h));
    EXPECT_EQ(h.object, &front);
    // The hit names the child that holds the collider as its object, but the parent's rigid body
    // as its body.
    EXPECT_EQ(h.body, car.GetComponent<RigidBody>());
    EXPECT_NEAR(h.distance, 5.5f, 1e-3f);
    EXPECT_NEAR(h.point.x, 0.5f, 1e-3f);
    EXPECT_NEAR(h.normal.x, -1, 1e-3f);
    // Too short: nothing.
    EXPECT_FALSE(Physics::Raycast(f.scene(), {-5, 0.5f, 0}, {1, 0, 0}, 5.4f, LayerBits::All(), h));
    // A mask that leaves out the front collider's layer lets the ray reach the rear one.
    front.SetLayer(4);
    f.Frames(1);
    // The "far" box is on layer 0 too, but its near face is at 5.5 while the rear box starts at
    // 2.5, so the rear one is nearest.
    ASSERT_TRUE(Physics::Raycast(f.scene(), {-5, 0.5f, 0}, {1, 0, 0}, 100, LayerBits::Of(0), h));
    EXPECT_EQ(h.object->Name(), "rear");
}

TEST(Casts, BoxCastFindsTheFirstObstacleAlongTheSweep) {
    PhysicsFixture f;
    f.Box("enemy", {0, 1, 8}, {1, 2, 1}, 13);
    f.Box("wall", {0.8f, 1, 4}, {1, 2, 0.2f}, 8);  // off the ray's line but in the box's way
    RayHit h;
    LayerBits mask = LayerBits::Of(8);
    mask.Set(13);
    // The wall covers x from 0.3 to 1.3, so it overlaps the box's half width of 0.5 but not the
    // ray at x = 0. Its near face is at 4 - 0.1 = 3.9 and the box's leading face starts at 0.5,
    // which leaves 3.4 to travel.
    ASSERT_TRUE(Physics::BoxCast(f.scene(), {0, 1, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Identity(), 10, mask, h));
    EXPECT_EQ(h.object->Name(), "wall");
    EXPECT_NEAR(h.distance, 3.4f, 0.05f);
    RayHit ray;
    ASSERT_TRUE(Physics::Raycast(f.scene(), {0, 1, 0}, {0, 0, 1}, 10, mask, ray));
    EXPECT_EQ(ray.object->Name(), "enemy");
    // A sweep of 3 stops short of the 3.4 needed to touch the wall.
    EXPECT_FALSE(Physics::BoxCast(f.scene(), {0, 1, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Identity(), 3, mask, h));
}

// The query sphere has radius 1.2 at the origin. The near box begins at x = 1.0 and multi's sphere
// reaches x = -0.9, so both overlap, while the far box begins at 4.5 and does not.
TEST(Casts, SphereCastAllOfLengthZeroReturnsEveryOverlappingColliderOnce) {
    PhysicsFixture f;
    f.Box("near", {1.5f, 0, 0}, {1, 1, 1});
    f.Box("far", {5, 0, 0}, {1, 1, 1});
    auto& barrel = f.scene().CreateObject("barrel");
    f.Body(barrel, true);
    barrel.AddComponent<SphereCollider>().radius = 0.5f;
    auto& multi = f.scene().CreateObject("multi");
    multi.GetTransform().SetPosition({-1.2f, 0, 0});
    f.Body(multi, true);
    multi.AddComponent<SphereCollider>().radius = 0.3f;
    multi.AddComponent<CapsuleCollider>().radius = 0.3f;
    auto hits = Physics::SphereCastAll(f.scene(), {0, 0, 0}, 1.2f, Vec3::Up(), 0, LayerBits::All());
    std::vector<std::string> names;
    for (auto& h : hits) {
        names.push_back(h.object->Name());
        // Exact comparison is intended: a collider already overlapping at the start is reported at
        // distance 0.
        EXPECT_EQ(h.distance, 0);
    }
    // The hits all tie at distance 0, so the names are sorted to keep the check free of their
    // order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"barrel", "multi", "multi", "near"}));  // one hit per collider
    auto overlap = Physics::OverlapSphere(f.scene(), {0, 0, 0}, 1.2f, LayerBits::All());
    EXPECT_EQ(overlap.size(), 4u);
}

TEST(Casts, SphereCastAllSweepsInDistanceOrder) {
    PhysicsFixture f;
    // Created before the nearer box, so a result in creation order would fail the checks below.
    f.Box("second", {0, 0, 6}, {1, 1, 1});
    f.Box("first", {0.5f, 0, 3}, {1, 1, 1});
    f.Box("aside", {5, 0, 3}, {1, 1, 1});
    auto hits = Physics::SphereCastAll(f.scene(), {0, 0, 0}, 0.5f, {0, 0, 1}, 10, LayerBits::All());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->Name(), "first");
    EXPECT_EQ(hits[1].object->Name(), "second");
    // The first box's near face is at 3 - 0.5 = 2.5 and the sphere's radius is 0.5, so its centre
    // travels 2.0 before touching.
    EXPECT_NEAR(hits[0].distance, 2.0f, 0.05f);
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST(MeshColliders, PrimitivesAndAuthoredTrianglesAreHitAndCarryBodies) {
    PhysicsFixture f;
    auto& ground = f.scene().CreateObject("plane");
    ground.AddComponent<MeshCollider>().primitive = "Plane";
    auto& ramp = f.scene().CreateObject("ramp");
    ramp.GetTransform().SetPosition({20, 0, 0});
    // Three vertices at a local height of 1 form one flat triangle. The index order 0, 2, 1 makes
    // its right-handed normal point up, towards the ray cast down on it.
    ramp.AddComponent<MeshCollider>().SetMesh({{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}}, {0, 2, 1});
    auto& bad = f.scene().CreateObject("bad");
    // This object stays in the scene for the rest of the test, so the casts and frames that follow
    // must work with such a mesh present.
    bad.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}}, {0, 1, 2});  // indices beyond the vertices
    RayHit h;
    ASSERT_TRUE(Physics::Raycast(f.scene(), {1, 5, 1}, Vec3::Down(), 10, LayerBits::All(), h));
    EXPECT_EQ(h.object, &ground);
    EXPECT_NEAR(h.distance, 5, 1e-3f);
    EXPECT_NEAR(h.normal.y, 1, 1e-3f);
    // Relative to the ramp this is x = -0.5, z = -0.5, inside the triangle, which covers only the
    // half of its square where x + z is at most 0.
    ASSERT_TRUE(Physics::Raycast(f.scene(), {19.5f, 5, -0.5f}, Vec3::Down(), 10, LayerBits::All(), h));
    EXPECT_EQ(h.object, &ramp);
    EXPECT_NEAR(h.point.y, 1, 1e-3f);
    // A box falls onto the plane and rests there.
    auto& box = f.Box("box", {0, 2, 0}, {1, 1, 1});
    f.Body(box);
    f.Frames(120);
    // The plane is at height 0 and the box is 1 tall, so its centre comes to rest at 0.5.
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.06f);
}

// A click on the picture picks the nearest thing on the ray through it, as the game's casts see
// the world: a character's body rather than the collider's child, never a trigger or layer 2.
TEST(Pick, TheRayThroughAScreenPointFindsTheNearestObjectOrNothing) {
    PhysicsFixture f;
    f.Ground();
    auto& runner = f.scene().CreateObject("Runner");
    runner.GetTransform().SetPosition({-3, 0, 0});
    f.Body(runner, true);
    auto& body = f.scene().CreateObject("Body", &runner.GetTransform());
    body.GetTransform().SetLocalPosition({0, 1, 0});
    body.AddComponent<CapsuleCollider>().radius = 0.4f;
    f.Box("Crate", {3, 0.5f, 0}, {1, 1, 1});
    f.Box("Wall", {3, 1, 4}, {6, 2, 1});  // behind the crate as the camera sees it
    // Both on the ray from the camera to the crate.
    f.ColliderOf(f.Box("Zone", {2.25f, 1.875f, -3}, {1, 1, 1})).isTrigger = true;
    f.Box("Unpickable", {1.5f, 3.25f, -6}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
    auto& eye = f.scene().CreateObject("Eye");
    eye.GetTransform().SetPosition({0, 6, -12});
    eye.GetTransform().SetRotation(Quat::LookRotation(Vec3{0, -6, 12}.Normalized()));
    Camera& camera = eye.AddComponent<Camera>();
    f.Frames(1);

    struct Case {
        const char* what;
        Vec3 aim;  // a world point whose screen point is clicked
        const char* picked;
    } cases[] = {
        {"a character", {-3, 1, 0}, "Runner"},
        {"the ground", {0, 0, -4}, "ground"},
        {"an object before a wall, through a trigger and a layer-2 box", {3, 0.5f, 0}, "Crate"},
        {"the wall beside the crate", {0.5f, 1.5f, 3.5f}, "Wall"},
        {"nothing (the sky)", {0, 40, 100}, nullptr},
    };
    for (const Case& c : cases) {
        Vec3 s = camera.WorldToScreenPoint(c.aim);
        ASSERT_GT(s.z, 0) << c.what;
        Ray ray = camera.ScreenPointToRay({s.x, s.y});
        SceneObject* picked = Physics::Pick(f.scene(), ray.origin, ray.direction);
        EXPECT_EQ(picked ? picked->Name() : "(nothing)", c.picked ? c.picked : "(nothing)") << c.what;
    }
}
