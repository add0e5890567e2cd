/*
 * Checks when a settings component has the navigation surface on its own object built: once at the
 * start, again on a timer, or not at all when there is no surface. A small field of box geometry
 * is made in code, with a wall between two fixed points. The shape of the path between those
 * points then tells which state of the scene the current mesh was built from. Hiding the wall
 * without a rebuild must leave the path bent.
 */
#include <gtest/gtest.h>

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_build_job.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "prototype_fixtures.h"
#include "prototypes/nav_mesh_settings.h"
#include "support/platform_limits.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::Author;

namespace {

constexpr int kGround = 7;
constexpr int kBlocking = 8;
const Vec3 kStart{-6, 0, 0}, kEnd{6, 0, 0};

// A box of navigation geometry at its object's pose.
class NavBlock : public Behaviour, public INavMeshSource {
public:
    Vec3 half{0.5f, 0.5f, 0.5f};
    void AppendNavGeometry(NavMeshGeometry& out) const override {
        out.AddBox(GetTransform().Position(), half, GetTransform().Rotation());
    }
};

// The layer alone decides whether a block is ground or obstacle, through the two masks set on the
// surface. The extents are halves: the wall's {1, 1, 4} around (0, 1, 0) spans x -1 to 1, y 0 to 2
// and z -4 to 4.
SceneObject& AddBlock(Scene& scene, const char* name, int layer, Vec3 center, Vec3 half) {
    auto& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(center);
    o.AddComponent<NavBlock>().half = half;
    return o;
}

struct Field {
    SceneObject* wall;
    NavMeshSurface* surface;
    NavMeshSettings* settings;
};

// Ground 20 x 20 with its top at y = 0 and a wall across the way from kStart to kEnd.
Field MakeField(Scene& scene, bool isUpdate, float timeUpdate) {
    AddBlock(scene, "Ground", kGround, {0, -0.5f, 0}, {10, 0.5f, 10});
    auto& wall = AddBlock(scene, "Wall", kBlocking, {0, 1, 0}, {1, 1, 4});
    auto& nav = scene.CreateObject("Navigation");
    auto& surface = nav.AddComponent<NavMeshSurface>();
    surface.walkableLayers = LayerBits::Of(kGround);
    surface.obstacleLayers = LayerBits::Of(kBlocking);
    auto& settings = nav.AddComponent<NavMeshSettings>();
    Author(settings, {{"_isUpdate", isUpdate}, {"_timeUpdate", timeUpdate}});
    return {&wall, &surface, &settings};
}

// A clear way gives two points, start and end; getting past the wall's end at z = 4 or -4 needs at
// least one corner more. False therefore covers a straight path and an empty one alike.
bool AroundTheWall(const Scene& scene) {
    return scene.FindModule<NavigationSystem>()->FindPath(kStart, kEnd).size() >= 3;
}

}  // namespace

TEST(NavMeshSettings, WithoutUpdatesItBuildsOnceWhenFirstActiveAndNeverAgain) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Field f = MakeField(scene, false, 0);
    EXPECT_FALSE(f.surface->HasData()) << "nothing is built before the first frame";
    t.Frame();
    EXPECT_EQ(f.surface->BuildCount(), 1);
    EXPECT_TRUE(AroundTheWall(scene)) << "the mesh is registered and answers";
    // From here the scene and the mesh disagree, and only a rebuild could bring them together.
    f.wall->SetActive(false);
    for (int i = 0; i < 30; ++i) {
        t.Frame();
        EXPECT_FALSE(f.surface->IsUpdating());
    }
    EXPECT_EQ(f.surface->BuildCount(), 1);
    EXPECT_TRUE(AroundTheWall(scene)) << "the wall's removal was never picked up";
}

TEST(NavMeshSettings, WithTimeUpdateZeroEveryFrameAsksForAnUpdateOfTheSceneAsItIsThen) {
    QW_SKIP_WITHOUT_WORKER_THREADS();
    struct Case {
        float timeUpdate;
        int builds;
        bool wallInFinalMesh;
    };
    // With 0, frame 1 starts an update with the wall, frames 2 and 3 queue newer snapshots (the
    // newest, without the wall, wins). With a long period, nothing after the first build.
    for (Case c : {Case{0, 3, false}, Case{1000, 1, true}}) {
        SCOPED_TRACE(c.timeUpdate);
        Testing::TestEngine t;
        Scene& scene = t.NewScene();
        Field f = MakeField(scene, true, c.timeUpdate);
        {
            // Holds the workers from before the first frame. The first build still completes, so
            // it does not wait for a worker. The gate's scope lies inside the engine's, so an
            // ASSERT that returns early still releases the workers before the engine goes.
            Testing::WorkerGate gate;
            t.Frames(2);
            EXPECT_EQ(f.surface->IsUpdating(), c.timeUpdate == 0);
            f.wall->SetActive(false);
            t.Frame();
            EXPECT_LE(NavMeshBuildJob::RunningWorkers(), 1) << "one worker at a time";
            EXPECT_TRUE(AroundTheWall(scene)) << "the old mesh answers while the workers wait";
            f.settings->SetEnabled(false);  // no further requests while the queue drains
            gate.Release();
            // With the long period no update is running, so this returns 0 at once.
            ASSERT_GE(Testing::FramesUntil(t, [&] { return !f.surface->IsUpdating(); }), 0);
        }
        // Three builds for period 0: the first one, the held update with the wall, and a single
        // build for the two queued snapshots.
        EXPECT_EQ(f.surface->BuildCount(), c.builds);
        EXPECT_EQ(AroundTheWall(scene), c.wallInFinalMesh);
        EXPECT_TRUE(scene.FindModule<NavigationSystem>()->IsRegistered(*f.surface));
    }
}

TEST(NavMeshSettings, WithoutASurfaceItSaysSoAndStaysIdle) {
    Testing::TestEngine t;
    LogCapture log;
    Scene& scene = t.NewScene();
    auto& settings = scene.CreateObject("Lonely").AddComponent<NavMeshSettings>();
    // Updates are on with period 0, the setting that asks on every frame, so a count of 1 after
    // three frames shows that the message is not repeated.
    Author(settings, {{"_isUpdate", true}, {"_timeUpdate", 0}});
    EXPECT_NO_THROW(t.Frames(3));
    EXPECT_EQ(log.Count("NavMeshSettings on 'Lonely' has no Platform.NavMeshSurface"), 1);
}
