/*
 * Puts a camera with a CamFollower and a target into a scene, steps the engine by chosen frame
 * lengths and compares the camera's pose with values worked out by hand. Settings are authored by
 * field name before the frame that should use them, and the results depend on the exact frame
 * length. The remaining tests cover modes out of range, the win effect together with its
 * subscription, and the shared instance.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "flow/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/render/particle_system.h"
#include "prototype_fixtures.h"
#include "prototypes/cam_follower.h"
#include "support/temp_content.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::Author;

namespace {

constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Looking from `from` at `at` with world up.
Quat Looking(Vec3 from, Vec3 at) { return Quat::LookRotation(at - from, Vec3::Up()); }

// Plain pointers to objects that belong to the scene, so a Rig is of use only as long as its scene
// exists.
struct Rig {
    SceneObject* camera;
    SceneObject* target;
    CamFollower* follower;
};

// Leaves the mode and the speeds at their defaults. The tests set what they need before the first
// frame.
Rig MakeRig(Scene& scene, Vec3 cameraAt, Vec3 cameraEuler, Vec3 targetAt, Vec3 targetEuler) {
    auto& camera = scene.CreateObject("Camera");
    camera.GetTransform().SetPosition(cameraAt);
    camera.GetTransform().SetEulerAngles(cameraEuler);
    auto& target = scene.CreateObject("Target");
    target.GetTransform().SetPosition(targetAt);
    target.GetTransform().SetEulerAngles(targetEuler);
    auto& follower = camera.AddComponent<CamFollower>();
    follower.Target = &target.GetTransform();
    return {&camera, &target, &follower};
}

}  // namespace

TEST(CamFollower, WithoutATargetNoModeMovesTheCameraNorRaises) {
    // No branch handles 7, yet nothing is thrown here: without a target the follower stops before
    // it looks at the mode. With a target, an unhandled mode does throw, as a later test shows.
    for (int mode : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(mode);
        Testing::TestEngine t;
        Scene& scene = t.NewScene();
        Rig rig = MakeRig(scene, {1, 2, 3}, {10, 20, 0}, {5, 0, 5}, {0, 90, 0});
        Author(*rig.follower, {{"_speedMovePoint", 5}, {"_speedRotatePoint", 90}, {"_lookAtTarget", true}});
        rig.follower->TypeCam(static_cast<TypeCam>(mode));
        rig.follower->Target = nullptr;
        Vec3 position = rig.camera->GetTransform().Position();
        Quat rotation = rig.camera->GetTransform().Rotation();
        EXPECT_NO_THROW(t.Frames(10));
        // Compared exactly, without a tolerance, because the pose must not be touched at all.
        EXPECT_TRUE(rig.camera->GetTransform().Position() == position);
        EXPECT_TRUE(rig.camera->GetTransform().Rotation() == rotation);
    }
}

TEST(CamFollower, SetStopDropsTheTargetOnlyWhenAllowed) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Rig rig = MakeRig(scene, {0, 0, 0}, {}, {10, 0, 0}, {});
    // At speed 6 a frame of 0.5 s moves the camera 3 units, so two frames bring it to x 6, the
    // second one after the SetStop that had no effect.
    Author(*rig.follower, {{"_typeCam", 3}, {"_speedMovePoint", 6}});
    t.Frame(0.5f);
    rig.follower->SetStop();  // _dropTarget is false
    EXPECT_TRUE(rig.follower->Target);
    t.Frame(0.5f);
    ExpectNear(rig.camera->GetTransform().Position(), {6, 0, 0});

    Author(*rig.follower, {{"_dropTarget", true}});
    rig.follower->SetStop();
    EXPECT_FALSE(rig.follower->Target);
    // Five more frames would have been enough to reach x 10. Staying at 6 shows that the dropped
    // target is no longer followed.
    t.Frames(5, 0.5f);
    ExpectNear(rig.camera->GetTransform().Position(), {6, 0, 0});
}

TEST(CamFollower, FollowerDampsYawTheShorterWayAndHeightThenLooksAtTheTarget) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    const Vec3 target{0, 0, 10};
    // The camera faces yaw 350, the target 10: the shorter way is through 0, not back past 180.
    Rig rig = MakeRig(scene, {0, 5, 0}, {0, 350, 0}, target, {0, 10, 0});
    Author(*rig.follower,
           {{"_typeCam", 1}, {"_distance", 4}, {"_height", 2}, {"_heightDamping", 2}, {"_rotationDamping", 0.6}});
    t.Frame(0.1f);

    // The damping factor is 0.6 * 0.1 s = 0.06 of the 20 degrees between 350 and 10, which gives
    // 351.2. Going the long way round would turn the camera back by 340 degrees' worth instead.
    const float yaw = 350 + 20 * 0.06f;
    // Here the factor is 2 * 0.1 s = 0.2, so the height drops from 5 to 4.4.
    const float height = Mathf::Lerp(5, 2, 0.2f);
    // Four units behind the target along the damped yaw. The height is then set on its own, as it
    // is damped separately.
    Vec3 expected = target - Quat::Euler(0, yaw, 0) * Vec3::Forward() * 4;
    expected.y = height;
    Transform& cam = rig.camera->GetTransform();
    ExpectNear(cam.Position(), expected);
    // The camera looks at the target from its new position, so the rotation has to be worked out
    // after the move.
    EXPECT_LT(Quat::Angle(cam.Rotation(), Looking(expected, target)), 0.01f);

    // Damping factors above 1 are clamped: one long frame lands behind the target.
    t.Frame(10.0f);
    // Over 10 s the factors would be 6 and 20. Held at 1 they give the target's yaw of 10 and a
    // height of 2, with no overshoot.
    ExpectNear(cam.Position(), target - Quat::Euler(0, 10, 0) * Vec3::Forward() * 4 + Vec3{0, 2, 0}, 1e-3f);
}

TEST(CamFollower, VectorGlidesByTheFrameFractionTowardTheOffsetGoal) {
    struct Case {
        bool xFrom0;
        bool lookAt;
        float dt;
        Vec3 expected;
    };
    // Target (2, 1, 5), offsets x 3, y 10, z 8: the goal is (5, 11, -3), or (3, 11, -3) from x = 0.
    const Case cases[] = {
        {false, false, 0.25f, {1.25f, 2.75f, -0.75f}},
        {true, false, 0.25f, {0.75f, 2.75f, -0.75f}},
        {false, true, 0.5f, {2.5f, 5.5f, -1.5f}},
        {true, true, 3.0f, {3, 11, -3}},  // the fraction is clamped to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "xFrom0 " << c.xFrom0 << " lookAt " << c.lookAt << " dt " << c.dt);
        Testing::TestEngine t;
        Scene& scene = t.NewScene();
        Rig rig = MakeRig(scene, {0, 0, 0}, {0, 30, 0}, {2, 1, 5}, {});
        // The large _speedMovePoint is there to show that this mode ignores it: at 100 units per
        // second the camera would reach the goal within 0.25 s, but it covers only a quarter of
        // the way.
        Author(*rig.follower, {{"_typeCam", 2},
                               {"_vectorX", 3},
                               {"_vectorY", 10},
                               {"_vectorZ", 8},
                               {"_vectorXFrom0", c.xFrom0},
                               {"_lookAtTarget", c.lookAt},
                               {"_speedMovePoint", 100}});
        t.Frame(c.dt);
        Transform& cam = rig.camera->GetTransform();
        ExpectNear(cam.Position(), c.expected);
        // Without _lookAtTarget the camera keeps the yaw of 30 it was created with.
        Quat wanted = c.lookAt ? Looking(c.expected, {2, 1, 5}) : Quat::Euler(0, 30, 0);
        EXPECT_LT(Quat::Angle(cam.Rotation(), wanted), 0.01f);
    }
}

TEST(CamFollower, MovePointStepsAtItsSpeedsAndLandsExactlyOnTheTargetPose) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Rig rig = MakeRig(scene, {0, 0, 0}, {}, {10, 0, 0}, {0, 90, 0});
    Author(*rig.follower, {{"_typeCam", 3}, {"_speedMovePoint", 2}, {"_speedRotatePoint", 30}});
    // Half a second at 2 units and 30 degrees per second gives 1 unit and 15 degrees, which leaves
    // 75 of the 90 degrees.
    t.Frame(0.5f);
    Transform& cam = rig.camera->GetTransform();
    ExpectNear(cam.Position(), {1, 0, 0});
    EXPECT_NEAR(Quat::Angle(cam.Rotation(), Quat::Euler(0, 90, 0)), 75, 0.01f);
    t.Frames(20, 0.5f);
    // The 20 further frames allow 20 units and 300 degrees, far more than what is left. Exact
    // equality shows that the last step is cut to end on the target and does not swing around it.
    EXPECT_TRUE(cam.Position() == Vec3(10, 0, 0));
    EXPECT_EQ(Quat::Angle(cam.Rotation(), Quat::Euler(0, 90, 0)), 0);
}

TEST(CamFollower, AModeNoBranchHandlesIsAnOutOfRangeError) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Rig rig = MakeRig(scene, {0, 0, 0}, {}, {10, 0, 0}, {});
    t.Frame();
    rig.follower->TypeCam(static_cast<TypeCam>(4));
    // Update is called directly, so that the exception reaches the test without passing through
    // the engine's frame.
    EXPECT_THROW(rig.follower->Update(), std::out_of_range);
    // The failed call leaves the follower usable: with a handled mode the next Update works again.
    rig.follower->TypeCam(TypeCam::MovePoint);
    EXPECT_NO_THROW(rig.follower->Update());
}

TEST(CamFollower, AnAuthoredModeOutOfRangeIsAContentErrorNamingTheField) {
    Testing::TempContent content;
    content.Write("scenes/Bad.json", R"({"objects": [
      {"id": 1, "name": "Camera", "components": [{"type": "CamFollower", "fields": {"_typeCam": 4}}]}]})");
    Testing::TestEngine t(content.Root());
    LogCapture log;
    std::vector<LoadError> errors;
    // The value is already refused while loading, so a scene file cannot bring about the exception
    // from the test above.
    EXPECT_FALSE(t.engine().LoadSceneNow("Bad", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].ToString().find("_typeCam"), std::string::npos) << errors[0].ToString();
    EXPECT_NE(errors[0].message.find("not a mode"), std::string::npos) << errors[0].message;
}

TEST(CamFollower, PlaysTheWinEffectOnALevelWinAndForgetsTheManagerWhenDestroyed) {
    Testing::TempContent content;
    // With playOnAwake off, the particles can be playing later only because the win started them.
    content.Write("scenes/Win.json", R"({"objects": [
      {"id": 1, "name": "Manager", "components": [{"type": "LevelManager"}]},
      {"id": 2, "name": "Camera", "components": [{"type": "CamFollower", "fields": {"_particleWin": {"ref": 3}}}]},
      {"id": 3, "name": "Confetti", "components": [{"type": "Platform.ParticleSystem", "fields": {"playOnAwake": false}}]}]})");
    Testing::TestEngine t(content.Root());
    LogCapture log;
    ASSERT_TRUE(t.engine().LoadSceneNow("Win"));
    t.Frame();
    Scene& scene = t.scene();
    auto* particles = scene.FindObject("Confetti")->GetComponent<ParticleSystem>();
    LevelManager* manager = LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(particles->IsPlaying());
    EXPECT_EQ(CamFollower::Instance(), scene.FindObject("Camera")->GetComponent<CamFollower>());

    manager->LevelWin();
    EXPECT_TRUE(particles->IsPlaying());

    scene.Destroy(*scene.FindObject("Camera"));
    // Gives the destruction a frame to go through before its effects are checked.
    t.Frame();
    EXPECT_EQ(manager->OnLevelWin.SubscriberCount(), 0);
    EXPECT_EQ(CamFollower::Instance(), nullptr);
    // A subscription left behind would call into the destroyed camera here.
    EXPECT_NO_THROW(manager->LevelWin());
}

TEST(CamFollower, InstanceIsTheFollowerCreatedLast) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    scene.CreateObject("A").AddComponent<CamFollower>();
    auto& second = scene.CreateObject("B").AddComponent<CamFollower>();
    // Both followers still exist, so the later one has replaced the first as the instance.
    EXPECT_EQ(CamFollower::Instance(), &second);
}
