/*
 * Runs navigation inside live scenes: surfaces collect geometry from components, build at once or
 * on a worker thread, and agents walk on the result. NavBox supplies the geometry, so no physics
 * is involved. BuildNavMesh finishes before it returns, while UpdateNavMesh takes a snapshot and
 * delivers the mesh in a later frame, so tests of the second kind hold the worker with a
 * WorkerGate and step frames by hand. Queries go through the scene's NavigationSystem, which
 * answers from the surfaces registered with it.
 */
#include <gtest/gtest.h>

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_build_job.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "support/nav_workers.h"
#include "support/platform_limits.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

constexpr int kGround = 0;
constexpr int kObstacle = 9;
constexpr int kWater = 4;
constexpr int kOther = 20;

// A box of geometry at its object's pose, standing in for a collider.
class NavBox : public Behaviour, public INavMeshSource {
public:
    // The scene file test creates boxes by type name and sets their fields afterwards, which needs
    // a constructor without arguments; AddBox uses the other one.
    NavBox() = default;
    NavBox(Vec3 h, bool t) : half(h), trigger(t) {}
    Vec3 half{0.5f, 0.5f, 0.5f};
    bool trigger = false;
    void AppendNavGeometry(NavMeshGeometry& out) const override {
        // Uses the object's position and rotation but not its scale, so size comes from half
        // alone.
        out.AddBox(GetTransform().Position(), half, GetTransform().Rotation());
    }
    bool IsNavTrigger() const override { return trigger; }
    static void Describe(TypeBuilder<NavBox>& t) { t.Field("half", &NavBox::half).Field("trigger", &NavBox::trigger); }
};
// The name must match the type given in the scene file test's JSON.
QW_REGISTER_BEHAVIOUR(NavBox, "Test.NavBox");

SceneObject& AddBox(Scene& scene, const char* name, int layer, Vec3 center, Vec3 half, bool trigger = false) {
    auto& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(center);
    o.AddComponent<NavBox>(half, trigger);
    return o;
}

// Ground 20 x 20 with its top at y = 0.
void AddGround(Scene& scene) { AddBox(scene, "Ground", kGround, {0, -0.5f, 0}, {10, 0.5f, 10}); }

NavMeshSurface& AddSurface(Scene& scene) {
    auto& s = scene.CreateObject("Navigation").AddComponent<NavMeshSurface>();
    // Layer kOther is in neither set, so objects on it are not collected as floor or as obstacle.
    s.walkableLayers = LayerBits::Of(kGround);
    s.obstacleLayers = LayerBits::Of(kObstacle);
    s.obstacleLayers.Set(kWater);
    return s;
}

bool Inside(Vec3 p, Vec3 center, Vec3 half) {
    // Compares x and z and ignores height, because walkers and path points are at ground level
    // while the box centres are above it.
    return std::fabs(p.x - center.x) < half.x && std::fabs(p.z - center.z) < half.z;
}

using Testing::FramesUntil;
using Testing::WorkerGate;

// The count covers the workers of all surfaces together, including those whose surface has already
// been destroyed.
bool WorkersIdle() { return NavMeshBuildJob::RunningWorkers() == 0; }

const Vec3 kStart{-6, 0, 0}, kEnd{6, 0, 0};
const Vec3 kWallCenter{0, 1, 0}, kWallHalf{1, 1, 4};

}  // namespace

TEST(NavMeshSurface, CollectsFloorAndObstaclesByLayerAndSkipsTheRest) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    AddGround(scene);
    AddBox(scene, "Wall", kObstacle, kWallCenter, kWallHalf);
    AddBox(scene, "Elsewhere", kOther, {0, 1, 6}, {1, 1, 1});  // on no selected layer
    // Spans z -10 to 10, the full depth of the ground. If the inactive box were collected, the
    // path below would be empty instead of going round the wall.
    AddBox(scene, "Hidden", kObstacle, {-3, 1, 0}, {0.5f, 1, 10}).SetActive(false);
    AddBox(scene, "DeathTrigger", kWater, {3, 0, 0}, {0.5f, 0.5f, 10}, true);
    NavMeshSurface& surface = AddSurface(scene);
    t.Frame();

    ASSERT_TRUE(surface.BuildNavMesh()) << surface.LastError();
    auto& nav = scene.Module<NavigationSystem>();
    ASSERT_TRUE(nav.IsRegistered(surface));
    auto path = nav.FindPath(kStart, kEnd);
    ASSERT_GE(path.size(), 3u) << "goes around the wall, ignores the inactive blocker and the trigger";
    // The search box reaches 0.2 to each side, while the object covers 1 to each side of this
    // point. Had it been collected, nothing walkable would be in reach.
    EXPECT_TRUE(nav.SamplePosition({0, 0, 6}, {0.2f, 1, 0.2f})) << "an object on no selected layer leaves no trace";
    for (Vec3 p : path) EXPECT_FALSE(Inside(p, kWallCenter, kWallHalf));

    // The flag is read when a mesh is built, so it changes nothing until the next build.
    surface.includeTriggers = true;  // now the trigger strip closes the way
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_TRUE(nav.FindPath(kStart, kEnd).empty());
    EXPECT_EQ(surface.BuildCount(), 2);

    surface.SetEnabled(false);
    // Unregistering happens inside SetEnabled; no frame is needed in between.
    EXPECT_FALSE(nav.IsRegistered(surface));
    EXPECT_FALSE(nav.SamplePosition(kStart)) << "a disabled surface answers nothing";
}

TEST(NavMeshSurface, FailedBuildKeepsThePreviousMeshAndSaysWhy) {
    Testing::TestEngine t;
    LogCapture log;
    Scene& scene = t.NewScene();
    auto& ground = AddBox(scene, "Ground", kGround, {0, -0.5f, 0}, {10, 0.5f, 10});
    NavMeshSurface& surface = AddSurface(scene);
    t.Frame();
    ASSERT_TRUE(surface.BuildNavMesh());
    // With its only floor inactive the surface has nothing walkable to collect, which makes the
    // next build fail.
    ground.SetActive(false);
    EXPECT_FALSE(surface.BuildNavMesh());
    EXPECT_EQ(surface.LastError(), "no walkable geometry");
    EXPECT_TRUE(log.Contains(
        "NavMeshSurface on 'Navigation': navigation mesh not built: no walkable geometry (the previous mesh stays)",
        LogLevel::Warning));
    // The old mesh has to go on answering after a failed build, or agents would lose their ground.
    EXPECT_FALSE(scene.Module<NavigationSystem>().FindPath(kStart, kEnd).empty());
}

TEST(NavMeshSurface, BackgroundUpdateIsSwappedInAtAFrameEndWhileFramesRunOn) {
    // Without worker threads the build could not stay pending while frames run, which is what the
    // test is about.
    QW_SKIP_WITHOUT_WORKER_THREADS();
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    AddGround(scene);
    NavMeshSurface& surface = AddSurface(scene);
    surface.buildOnStart = true;
    t.Frame();
    auto& nav = scene.Module<NavigationSystem>();
    ASSERT_EQ(nav.FindPath(kStart, kEnd).size(), 2u) << "built at start, open ground";
    // Keeps the first mesh's handle and the version, to tell an untouched mesh from a swapped one
    // later.
    auto oldData = surface.Data();
    unsigned version = nav.Version();

    auto& wall = AddBox(scene, "Wall", kObstacle, kWallCenter, kWallHalf);
    {
        // Holds the worker so that the build cannot finish early. The checks up to Release then do
        // not depend on how fast the machine is.
        WorkerGate gate;
        surface.UpdateNavMesh();
        // Changing the scene right after the request shows which state is built: the wall was
        // active at the request, so it must be in the new mesh although it is gone by now.
        wall.SetActive(false);  // the snapshot was taken at the request
        // The worker is held: frames still run and the old mesh keeps answering.
        t.Frames(5);
        EXPECT_TRUE(surface.IsUpdating());
        EXPECT_EQ(surface.Data(), oldData);
        EXPECT_EQ(nav.FindPath(kStart, kEnd).size(), 2u);
        EXPECT_EQ(NavMeshBuildJob::RunningWorkers(), 1);
        gate.Release();
        // FramesUntil steps frames until the condition holds and gives a negative number if it
        // does not come true in time. Frames have to run here because the finished mesh is swapped
        // in by one.
        int frames = FramesUntil(t, [&] { return !surface.IsUpdating(); });
        ASSERT_GE(frames, 0) << "the update never completed";
    }
    EXPECT_NE(surface.Data(), oldData);
    EXPECT_EQ(surface.BuildCount(), 2);
    // The version changes with the swap, so a user of the mesh can notice that routes found
    // earlier may be out of date.
    EXPECT_NE(nav.Version(), version);
    EXPECT_GE(nav.FindPath(kStart, kEnd).size(), 3u) << "the new mesh has the wall from the snapshot";
}

TEST(NavMeshSurface, UpdatesRequestedWhileBuildingRunOneAtATimeAndTheNewestWins) {
    QW_SKIP_WITHOUT_WORKER_THREADS();
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    AddGround(scene);
    NavMeshSurface& surface = AddSurface(scene);
    t.Frame();
    auto& wall = AddBox(scene, "Wall", kObstacle, kWallCenter, kWallHalf);
    {
        WorkerGate gate;
        surface.UpdateNavMesh();  // with the wall
        wall.SetActive(false);
        surface.UpdateNavMesh();  // queued: without
        surface.UpdateNavMesh();  // replaces the queued one: without
        t.Frames(3);
        EXPECT_EQ(NavMeshBuildJob::RunningWorkers(), 1);
        // No mesh was built before the first request, so while the worker is held the surface has
        // none.
        EXPECT_FALSE(surface.HasData());
        gate.Release();
        int maxRunning = 0;
        ASSERT_GE(FramesUntil(t,
                              [&] {
                                  // The peak is taken each time the condition is checked, to
                                  // notice two workers overlapping during the handover from the
                                  // first build to the queued one.
                                  maxRunning = std::max(maxRunning, NavMeshBuildJob::RunningWorkers());
                                  return !surface.IsUpdating();
                              }),
                  0);
        EXPECT_LE(maxRunning, 1);
    }
    EXPECT_EQ(surface.BuildCount(), 2) << "the first build and the newest queued one";
    // The first build had the wall and the last did not, so a straight route of two points shows
    // that the newest request had the final word.
    EXPECT_EQ(scene.Module<NavigationSystem>().FindPath(kStart, kEnd).size(), 2u);
}

TEST(NavMeshSurface, DestroyingTheSurfaceOrTheSceneDuringABuildIsSafe) {
    QW_SKIP_WITHOUT_WORKER_THREADS();
    Testing::TestEngine t;
    {
        WorkerGate gate;
        Scene& scene = t.NewScene("A");
        AddGround(scene);
        NavMeshSurface& doomed = AddSurface(scene);
        NavMeshSurface& other = AddSurface(scene);
        t.Frame();
        doomed.UpdateNavMesh();
        other.UpdateNavMesh();
        // The surface goes while its build is still held. Destroying it must not wait for the
        // worker, since the gate opens later in this same thread and waiting would hang.
        scene.Destroy(doomed.Object());
        t.Frames(2);  // the surface is gone, its worker is still held
        EXPECT_EQ(NavMeshBuildJob::RunningWorkers(), 2);
        // From here on the references to scene A and its surfaces are no longer valid.
        t.NewScene("B");  // the whole scene goes, with the other surface
        t.Frames(2);
        // Both workers finish after their surfaces are gone, so they must not touch them when they
        // deliver.
        gate.Release();
    }
    EXPECT_GE(FramesUntil(t, WorkersIdle), 0) << "let-go workers finish on their own";
}

TEST(NavMeshAgent, WalksAroundTheObstacleToItsDestination) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    AddGround(scene);
    AddBox(scene, "Wall", kObstacle, kWallCenter, kWallHalf);
    NavMeshSurface& surface = AddSurface(scene);
    auto& body = scene.CreateObject("Walker");
    body.GetTransform().SetPosition(kStart);
    auto& agent = body.AddComponent<NavMeshAgent>();
    agent.speed = 4;
    agent.stoppingDistance = 0.5f;
    t.Frame();

    // False means that no path could be found now. The destination is kept all the same, and
    // PathPending stays true until there is a mesh to plan on.
    EXPECT_FALSE(agent.SetDestination(kEnd)) << "no mesh yet";
    EXPECT_TRUE(agent.PathPending());
    t.Frames(3);
    EXPECT_EQ(body.GetTransform().Position(), kStart) << "it waits for a mesh";
    ASSERT_TRUE(surface.BuildNavMesh());

    // Starts far above any real distance so that the first comparison passes.
    float last = 1e9f;
    // Counts frames for the timing check below: the straight 12 units less 0.5, at 4 units/s, take
    // 2.875 s or 172 whole frames at 60 per second, and the detour must take longer. The limit of
    // 600 is 10 s.
    int frames = 0;
    bool arrivedInTime = false;
    for (; frames < 600; ++frames) {
        t.Frame();
        Vec3 p = body.GetTransform().Position();
        ASSERT_FALSE(Inside(p, kWallCenter, kWallHalf)) << "walked into the wall at frame " << frames;
        // The agent drops its path on arrival, which ends the walk before the frame limit does.
        if (!agent.HasPath()) {
            arrivedInTime = true;
            break;
        }
        float remaining = agent.RemainingDistance();
        // The distance is measured along the route and must not grow while walking; the small
        // slack allows for rounding.
        EXPECT_LE(remaining, last + 1e-4f);
        last = remaining;
    }
    ASSERT_TRUE(arrivedInTime);
    Vec3 p = body.GetTransform().Position();
    float d = std::hypot(p.x - kEnd.x, p.z - kEnd.z);
    EXPECT_NEAR(d, agent.stoppingDistance, 0.05f) << "stops its stopping distance short";
    // About (route length - stopping distance) / speed: at 4 units/s the detour takes well under
    // 5 s, and more than the straight 12 units would.
    EXPECT_GT(frames, static_cast<int>((12 - 0.5f) / 4 * 60));
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);

    t.Frames(10);
    EXPECT_EQ(body.GetTransform().Position(), p) << "arrived agents stay put";
}

TEST(NavMeshAgent, StandsStillInFrozenGameTimeAndRefusesUnreachableGoals) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    AddGround(scene);
    // The river lies at y -0.15 to -0.05, just below the ground's top, and still closes the way.
    // It is not a trigger, so it counts without includeTriggers.
    AddBox(scene, "River", kWater, {0, -0.1f, 0}, {1, 0.05f, 11});
    NavMeshSurface& surface = AddSurface(scene);
    surface.buildOnStart = true;
    auto& body = scene.CreateObject("Walker");
    body.GetTransform().SetPosition({-6, 0, -3});
    auto& agent = body.AddComponent<NavMeshAgent>();
    t.Frame();

    EXPECT_FALSE(agent.SetDestination(kEnd)) << "across the river";
    EXPECT_FALSE(agent.HasPath());
    // With a mesh present and no route across, the goal is refused for good. That differs from a
    // missing mesh, where it stays pending.
    EXPECT_FALSE(agent.PathPending());

    ASSERT_TRUE(agent.SetDestination({-6, 0, 5}));
    // The time scale is shared by the whole process, so it is set back to 1 below.
    Time::SetTimeScale(0);
    t.Frames(30);
    EXPECT_EQ(body.GetTransform().Position(), (Vec3{-6, 0, -3}));
    EXPECT_TRUE(agent.HasPath());
    Time::SetTimeScale(1);
    t.Frames(10);
    EXPECT_GT(body.GetTransform().Position().z, -3.0f);
    EXPECT_GT(agent.Velocity().z, 0.0f);
}

TEST(NavMeshSurface, LoadsFromASceneFileAndBuildsOnStart) {
    Testing::TempContent content;
    // The ground names no layer and is still picked up by walkableLayers [0], so layer 0 is what
    // an object gets when the file gives none.
    content.Write("scenes/Nav.json", R"({"objects": [
      {"id": 1, "name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Test.NavBox", "fields": {"half": [10, 0.5, 10]}}]},
      {"id": 2, "name": "Wall", "layer": 9, "position": [0, 1, 0], "components": [{"type": "Test.NavBox", "fields": {"half": [1, 1, 4]}}]},
      {"id": 3, "name": "Navigation", "components": [{"type": "Platform.NavMeshSurface", "fields": {
        "walkableLayers": [0], "obstacleLayers": [9], "buildOnStart": true, "settings": {"agentRadius": 0.6, "cellSize": 0.25}}}]},
      {"id": 4, "name": "Walker", "position": [-6, 0, 0], "components": [{"type": "Platform.NavMeshAgent",
        "fields": {"speed": 5, "stoppingDistance": 0.25, "updateRotation": false}}]}
    ]})");
    // Created after the content, so it is destroyed first and the scene files outlive the engine
    // that reads them.
    Testing::TestEngine t(content.Root());
    std::vector<LoadError> errors;
    ASSERT_TRUE(t.engine().LoadSceneNow("Nav", &errors)) << (errors.empty() ? "" : errors.front().ToString());
    t.Frame();
    auto* surface = t.scene().FindFirst<NavMeshSurface>();
    auto* agent = t.scene().FindFirst<NavMeshAgent>();
    // A fatal check, because both pointers are dereferenced below.
    ASSERT_TRUE(surface && agent);
    EXPECT_EQ(surface->obstacleLayers, LayerBits::Of(9));
    EXPECT_FLOAT_EQ(surface->settings.agentRadius, 0.6f);
    EXPECT_FLOAT_EQ(surface->settings.cellSize, 0.25f);
    ASSERT_TRUE(surface->HasData()) << surface->LastError();
    EXPECT_FLOAT_EQ(agent->speed, 5);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.25f);
    EXPECT_FALSE(agent->updateRotation);
    ASSERT_TRUE(agent->SetDestination(kEnd));
    EXPECT_GE(agent->PathCorners().size(), 2u) << "around the wall";
}
