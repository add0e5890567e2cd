/*
 * Loads the real Sandbox scene and checks its parts working together: navigation around the rock,
 * background mesh updates, the walking character, the following camera and the on-screen drag pad.
 * The fixture owns the engine and a log capture, and each test calls Load before it uses the scene
 * pointers or the helpers built on them. Time passes only through frames of 1/60 s, so distances
 * and delays are worked out from frame counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/nav/nav_mesh_build_job.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/scene/camera.h"
#include "prototype_fixtures.h"
#include "prototypes/cam_follower.h"
#include "prototypes/character_control.h"
#include "prototypes/event_data.h"
#include "support/platform_limits.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// The rock of the sandbox scene: centred at the origin, 6 wide (x) and 1.5 deep (z).
constexpr float kRockHalfX = 3, kRockHalfZ = 0.75f;
const Vec3 kSouth{0, 0, -6}, kNorth{0, 0, 6};

// Height is ignored and the comparison is strict, so a point exactly on the edge counts as off the
// rock.
bool OverRock(Vec3 p, Vec3 rockCenter) {
    return std::fabs(p.x - rockCenter.x) < kRockHalfX && std::fabs(p.z - rockCenter.z) < kRockHalfZ;
}

// Every point along the route, every 5 cm, keeps off the rock's footprint.
void ExpectRouteAvoids(const std::vector<Vec3>& route, Vec3 rockCenter) {
    for (size_t i = 1; i < route.size(); ++i) {
        const Vec3 a = route[i - 1], b = route[i];
        // Rounding down and adding one keeps the spacing under 5 cm and the count above zero, even
        // for two equal points. A leg of 0.12 gives 2 + 1 = 3 samples, 4 cm apart.
        const int samples = static_cast<int>(Distance(a, b) / 0.05f) + 1;
        for (int k = 0; k <= samples; ++k) {
            Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(samples));
            ASSERT_FALSE(OverRock(p, rockCenter)) << "route crosses the rock at " << p.x << ", " << p.z;
        }
    }
}

struct Sandbox : ::testing::Test {
    Testing::TestEngine t;
    LogCapture log;
    Scene* scene = nullptr;
    NavMeshSurface* surface = nullptr;

    // Kept apart from construction because it uses ASSERT, and so that a test can skip before any
    // scene is loaded.
    void Load() {
        ASSERT_TRUE(t.engine().LoadSceneNow("Sandbox"));
        scene = &t.scene();
        surface = scene->FindObject("Navigation")->GetComponent<NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
    }
    NavigationSystem& Nav() { return scene->Module<NavigationSystem>(); }
    // The name must exist in the scene, since the result of the lookup is dereferenced unchecked.
    Transform& Find(const char* name) { return scene->FindObject(name)->GetTransform(); }
};

}  // namespace

TEST_F(Sandbox, TheNavigationMeshRoutesAroundTheRock) {
    Load();
    t.Frame();
    ASSERT_TRUE(surface->HasData()) << surface->LastError();
    auto route = Nav().FindPath(kSouth, kNorth);
    ASSERT_GE(route.size(), 3u) << "the straight way is blocked";
    // The ends lie on the mesh, which sits within a voxel of the ground's top.
    EXPECT_LT(Distance(route.front(), kSouth), 0.2f);
    EXPECT_LT(Distance(route.back(), kNorth), 0.2f);
    ExpectRouteAvoids(route, {0, 0, 0});
    EXPECT_FALSE(log.Contains("navigation mesh not built", LogLevel::Warning));
}

TEST_F(Sandbox, ABackgroundUpdateRunsWhileFramesGoOnAndIsRegisteredWhenDone) {
    QW_SKIP_WITHOUT_WORKER_THREADS();
    Load();
    t.Frame();
    ASSERT_EQ(surface->BuildCount(), 1);
    // Kept to compare identity: the surface must go on handing out this same data until the update
    // is done, and different data after it.
    auto oldData = surface->Data();
    // The rock rolls off the way; the next periodic update (every 2 s of game time) sees it.
    Find("Rock").SetPosition({7, 0, 0});
    {
        Testing::WorkerGate gate;
        // Starts at 1 because one frame has already run since the load. The limit of 200 ends the
        // loop if no update ever starts, and the check below then fails.
        int frame = 1;
        while (!surface->IsUpdating() && frame < 200) {
            t.Frame();
            ++frame;
        }
        EXPECT_NEAR(frame, 120, 2) << "2 s at 60 frames per second";
        // The worker is held: frames keep running and the old mesh keeps answering.
        for (int i = 0; i < 30; ++i) t.Frame();
        EXPECT_TRUE(surface->IsUpdating());
        EXPECT_EQ(surface->Data(), oldData);
        EXPECT_GE(Nav().FindPath(kSouth, kNorth).size(), 3u);
        gate.Release();
        ASSERT_GE(Testing::FramesUntil(t, [&] { return !surface->IsUpdating(); }), 0) << "the update never finished";
    }
    EXPECT_NE(surface->Data(), oldData);
    EXPECT_EQ(surface->BuildCount(), 2);
    EXPECT_TRUE(Nav().IsRegistered(*surface));
    auto route = Nav().FindPath(kSouth, kNorth);
    EXPECT_EQ(route.size(), 2u) << "straight across, where the rock was";
    // The rock now spans x 4 to 10, so the straight line at x = 5 would cross it. This shows that
    // the new mesh has the rock in its new place, not merely missing from the old one.
    ExpectRouteAvoids(Nav().FindPath({5, 0, -6}, {5, 0, 6}), {7, 0, 0});
}

TEST_F(Sandbox, TheAxesWalkTheCharacterAndTheCameraKeepsItInView) {
    Load();
    InputDriver& input = t.engine().Service<InputDriver>();
    Transform& hero = Find("Character");
    Transform& cam = Find("FollowCamera");
    Camera* camera = Camera::Main(*scene);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(CamFollower::Instance(), cam.Owner().GetComponent<CamFollower>());
    ASSERT_EQ(CharacterControl::Instance(), hero.Owner().GetComponent<CharacterControl>());
    const Vec3 start = hero.Position();

    // Aims one unit above the character's position and requires the point to be in front of the
    // camera and inside the screen on both axes.
    auto expectInView = [&] {
        Vec3 screen = camera->WorldToScreenPoint(hero.Position() + Vec3{0, 1, 0});
        EXPECT_GT(screen.z, 0) << "in front of the camera";
        EXPECT_GT(screen.x, 0);
        EXPECT_LT(screen.x, static_cast<float>(t.engine().ScreenWidth()));
        EXPECT_GT(screen.y, 0);
        EXPECT_LT(screen.y, static_cast<float>(t.engine().ScreenHeight()));
    };

    input.SetAxisForTest("Vertical", 1);  // toward the rock
    t.Frames(60);
    EXPECT_NEAR(hero.Position().z - start.z, 4, 0.2f) << "4 units per second";
    EXPECT_NEAR(hero.Position().x, start.x, 0.05f);
    expectInView();

    input.SetAxisForTest("Vertical", 0);
    input.SetAxisForTest("Horizontal", 1);  // along the rock, turning right
    // Two seconds at 4 units per second make the 8 units expected along x; walking along +x is a
    // heading of 90 degrees.
    t.Frames(120);
    EXPECT_NEAR(hero.Position().x, start.x + 8, 0.3f);
    EXPECT_NEAR(hero.EulerAngles().y, 90, 1) << "faces where it walks";
    // The camera's heading swings behind the character's, its height settles above it.
    EXPECT_GT(cam.EulerAngles().y, 45);
    // A wide band, because the camera is still swinging round at this point; the tight check
    // follows once it has had time to settle.
    EXPECT_LT(cam.EulerAngles().y, 135);
    expectInView();

    input.SetAxisForTest("Horizontal", 0);
    // Ten seconds without input, long enough for the camera to come to rest at its offset from the
    // character.
    t.Frames(600);
    EXPECT_NEAR(cam.EulerAngles().y, 90, 2);
    EXPECT_NEAR(cam.Position().y, hero.Position().y + 5, 0.05f);
    Vec3 flat = hero.Position() - cam.Position();
    // The height of 5 is checked on its own above, so only the ground distance of 7 is measured
    // here.
    flat.y = 0;
    EXPECT_NEAR(flat.Length(), 7, 0.05f);
    expectInView();
    EXPECT_FALSE(log.Contains("Double script", LogLevel::Error));
}

TEST_F(Sandbox, AFingerDraggedOverTheScreenWalksTheCharacterAndIsReadByTheDragReader) {
    Load();
    InputDriver& input = t.engine().Service<InputDriver>();
    Transform& hero = Find("Character");
    // Taken later than the load, so that any settling of the body is not counted as walking.
    t.Frames(30);  // settled on the ground
    const Vec3 start = hero.Position();
    EventData* reader = EventData::McThis();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader, scene->FindObject("DragPad")->GetComponent<EventData>());

    // Up the screen, 10 pixels a frame: the pad publishes "Vertical", the reader the raw drag.
    input.Press({270, 300});
    // All 60 moves are queued before any frame runs, and the frames then take them one at a time.
    // The delta is the same 10 pixels on every frame, yet the reader does not clear, because the
    // position keeps changing.
    for (int i = 1; i <= 60; ++i) input.MoveTo({270, 300 + 10.0f * static_cast<float>(i)});
    t.Frames(30);
    EXPECT_NEAR(reader->DataNormal.y, 1, 1e-4f);
    EXPECT_NEAR(reader->DataDelta.y, 2, 1e-4f) << "10 pixels times the speed 0.2";
    // Together with the 30 frames above this makes 61: one for the press and 60 for the moves.
    t.Frames(31);
    input.Release();
    t.Frames(3);
    EXPECT_TRUE(reader->DataDelta == Vec2(0, 0)) << "the drags stopped";
    EXPECT_GT(hero.Position().z, start.z + 1) << "walked up the screen, away from the camera";
    EXPECT_NEAR(hero.Position().x, start.x, 0.05f);
}
