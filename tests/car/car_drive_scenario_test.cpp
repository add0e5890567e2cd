/*
 * Plays the car sample from a drawn finger stroke to its outcome. The scenario loads the scene,
 * connects drawer, car and camera, and logs their events by name. A test draws a route through
 * world points, which are turned into screen positions for the input driver, then runs frames
 * until an expected event is logged. One route goes round the pond to its end, and the other goes
 * straight into the water.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_finish_point.h"
#include "camera/camera_follow_state.h"
#include "camera/camera_presenter.h"
#include "camera/camera_state_machine.h"
#include "car/car_presenter.h"
#include "car/trunk_target_point.h"
#include "input/improved_touchpad.h"
#include "model/car/car_config_data.h"
#include "model/require_config.h"
#include "path/path_drawer.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/camera.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// The car sample with the level root's part played here: the route drawn with the finger goes
// to the car at full speed, and the camera moves on to its next state.
struct DriveScenario {
    Testing::TestEngine t;
    InputDriver& input = t.engine().Service<InputDriver>();
    Scene* scene = nullptr;
    Car::CarPresenter* car = nullptr;
    Quillway::Camera::CameraPresenter* camera = nullptr;
    Platform::Camera* lens = nullptr;
    Path::PathDrawer* drawer = nullptr;
    Transform* followTarget = nullptr;
    std::vector<std::string> log;
    std::vector<Vec3> route;

    DriveScenario() {
        std::vector<LoadError> errors;
        // A failed load is reported and leaves car null. A constructor cannot end the test by
        // itself, so each test asserts on car before it goes on.
        if (!t.engine().LoadSceneNow("Sample_CarDrive", &errors)) {
            ADD_FAILURE() << (errors.empty() ? "not loaded" : errors.front().ToString());
            return;
        }
        scene = &t.scene();
        car = scene->FindFirst<Car::CarPresenter>();
        camera = scene->FindFirst<Quillway::Camera::CameraPresenter>();
        lens = Platform::Camera::Main(*scene);
        drawer = scene->FindFirst<Path::PathDrawer>();
        auto* pad = scene->FindFirstIncludingInactive<Input::ImprovedTouchpad>();
        followTarget = scene->FindFirst<Car::TrunkTargetPoint>()->TargetPoint();
        const auto* data = Model::RequireConfig<Model::Car::CarConfigData>();
        car->Init(*data);
        camera->Init(pad, followTarget, lens, scene->FindFirst<Quillway::Camera::CameraFinishPoint>()->TargetPoint());
        float speed = data->speedMax;
        // The handlers capture this, so the scenario must stay where it was built. The speed is
        // captured by value because the local ends with the constructor.
        drawer->PathCreated.Subscribe(this, 0, [this, speed](const std::vector<Vec3>& points) {
            // The drawer's own points are kept, so the end of the drive is compared with the route
            // the car was given and not with the corners the test asked for.
            route = points;
            log.push_back("PathCreated");
            car->MoveTowardsPath(points, speed);
            camera->SwitchToNextState();
        });
        car->LastPointReached.Subscribe(this, 1, [this] { log.push_back("LastPointReached"); });
        car->CarDestroyed.Subscribe(this, 2, [this] { log.push_back("CarDestroyed"); });
        t.Frame();
    }

    Vec2 Screen(Vec3 world) {
        Vec3 p = lens->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // The finger through the corners, in small steps, one step a frame; lifted at the end.
    void Draw(const std::vector<Vec3>& corners) {
        input.Press(Screen(corners.front()));
        // The press gets a frame of its own, so it is processed at the first corner before the
        // finger moves.
        t.Frame();
        for (size_t i = 1; i < corners.size(); ++i) {
            Vec3 a = corners[i - 1], b = corners[i];
            // Steps stay at or below about 0.3 units: the leg from (0, 0, 0) to (-6, 0, 6) is 8.49
            // long and gives 28 + 1 = 29 steps. The added 1 also keeps the divisor above zero when
            // two corners coincide.
            int steps = static_cast<int>(Distance(a, b) / 0.3f) + 1;
            for (int s = 1; s <= steps; ++s) {
                // Counting from 1 to steps makes the last move land on the corner itself. The cast
                // keeps the fraction from being cut to 0 by integer division.
                input.MoveTo(Screen(Mathf::Lerp(a, b, static_cast<float>(s) / steps)));
                t.Frame();
            }
        }
        input.Release();
        t.Frame();
    }
    bool Logged(const std::string& what) { return std::find(log.begin(), log.end(), what) != log.end(); }
    void RunUntil(const std::string& what, int limit) {
        // Reaching the limit is not an error here; the loop just ends, so the caller has to check
        // the log afterwards.
        for (int i = 0; i < limit && !Logged(what); ++i) t.Frame();
    }
};

}  // namespace

TEST(CarDriveScenario, TheDrawnRouteIsDrivenToItsEndWithTheCameraFollowing) {
    DriveScenario d;
    ASSERT_NE(d.car, nullptr);
    Vec3 cameraStart = d.lens->GetTransform().Position();
    // The stroke swings out to x = -6 before it returns to the middle, which takes it past the
    // pond.
    d.Draw({{0, 0, 0}, {-6, 0, 6}, {-6, 0, 20}, {0, 0, 26}});
    ASSERT_TRUE(d.Logged("PathCreated"));
    EXPECT_NE(dynamic_cast<Quillway::Camera::CameraFollowState*>(d.camera->StateMachine()->CurrentState()), nullptr);
    // Up to 720 frames, or 12 seconds at 60 frames a second.
    d.RunUntil("LastPointReached", 60 * 12);
    ASSERT_TRUE(d.Logged("LastPointReached"));
    EXPECT_FALSE(d.Logged("CarDestroyed"));
    Vec3 carAt = d.car->GetTransform().Position();
    // The car may stop short of the last point or roll past it, so anything within 1.5 units
    // counts as arrived.
    EXPECT_LE(Distance(carAt, d.route.back()), 1.5f);
    // The car went round the pond on the left.
    EXPECT_GT(carAt.z, 20);
    // The camera followed: behind the car's target point, well away from where it started.
    Vec3 cam = d.lens->GetTransform().Position();
    Vec3 target = d.followTarget->Position();
    EXPECT_GT(Distance(cam, cameraStart), 15);
    EXPECT_LT(cam.z, target.z);
    // The camera keeps 11 units along its view at a pitch of 35 degrees, which is 11 * 0.819 =
    // 9.01 on the ground. Height is dropped from both points, and distances from about 7.5 to 10.5
    // pass.
    EXPECT_NEAR(Distance(Vec3{cam.x, 0, cam.z}, Vec3{target.x, 0, target.z}), 11 * std::cos(35 * Mathf::kDeg2Rad),
                1.5f);
}

TEST(CarDriveScenario, ARouteThroughTheWaterDrownsTheCar) {
    DriveScenario d;
    ASSERT_NE(d.car, nullptr);
    // The same start and end as the other route, but without the bend.
    d.Draw({{0, 0, 0}, {0, 0, 26}});
    ASSERT_TRUE(d.Logged("PathCreated"));
    d.RunUntil("CarDestroyed", 60 * 10);
    EXPECT_TRUE(d.Logged("CarDestroyed"));
    EXPECT_FALSE(d.Logged("LastPointReached"));
    // The drawn route runs on to z = 26, so a car that is still short of 17 was stopped on the
    // way.
    EXPECT_LT(d.car->GetTransform().Position().z, 17);
    // A kinematic body is no longer moved by forces, so the wreck is out of the simulation's
    // hands.
    EXPECT_TRUE(d.car->GetComponent<RigidBody>()->IsKinematic());
}
