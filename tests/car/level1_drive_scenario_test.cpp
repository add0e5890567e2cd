/*
 * Loads Level1 and plays it from the drawn route to the end of the drive, to check that path
 * drawing, car and camera work together. The events of the drawer and the car go into one log, so
 * their order can be compared. The level has to be started before the finger draws.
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
#include "flow/level_manager.h"
#include "input/improved_touchpad.h"
#include "model/car/car_config_data.h"
#include "model/require_config.h"
#include "path/path_drawer.h"
#include "path/route_finger.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/scene/camera.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

// The first level as shipped: the route drawn with the finger goes (through the level root) to
// the car, and the camera moves on to follow it.
TEST(Level1DriveScenario, TheCarDrivesTheDrawnRouteWithTheCameraFollowing) {
    Testing::TestEngine t;
    t.engine().Service<InputDriver>();
    std::vector<LoadError> errors;
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1", &errors)) << (errors.empty() ? "" : errors.front().ToString());
    Scene& scene = t.scene();
    auto* car = scene.FindFirst<Car::CarPresenter>();
    auto* camera = scene.FindFirst<Quillway::Camera::CameraPresenter>();
    auto* drawer = scene.FindFirst<Path::PathDrawer>();
    // The touchpad may still be inactive at this point, so the search has to include inactive
    // objects.
    auto* pad = scene.FindFirstIncludingInactive<Input::ImprovedTouchpad>();
    ASSERT_TRUE(car && camera && drawer && pad);
    Transform* target = scene.FindFirst<Car::TrunkTargetPoint>()->TargetPoint();
    std::vector<std::string> log;
    drawer->PathCreated.Subscribe(&log, 0, [&](const std::vector<Vec3>&) { log.push_back("PathCreated"); });
    car->LastPointReached.Subscribe(&log, 1, [&] { log.push_back("LastPointReached"); });
    car->CarDestroyed.Subscribe(&log, 2, [&] { log.push_back("CarDestroyed"); });
    t.Frame();
    LevelManager::Instance()->LevelStart();
    t.Frame();

    Testing::RouteFinger finger(t);
    finger.Press(Testing::kLevel1Start);
    finger.DragAlong(Testing::kLevel1Route);
    finger.Release();
    ASSERT_EQ(log, std::vector<std::string>{"PathCreated"});
    EXPECT_NE(dynamic_cast<Quillway::Camera::CameraFollowState*>(camera->StateMachine()->CurrentState()), nullptr);

    // Waits at most 12 seconds of frames for a second entry. CarDestroyed would end the loop as
    // well, and the comparison below would then fail.
    for (int i = 0; i < 60 * 12 && log.size() < 2; ++i) t.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"PathCreated", "LastPointReached"}));
    EXPECT_GT(car->GetTransform().Position().z, 17);
    Vec3 cam = Platform::Camera::Main(scene)->GetTransform().Position();
    // The camera trails the target along z, by less than 12 units.
    EXPECT_LT(cam.z, target->Position().z);
    EXPECT_GT(cam.z, target->Position().z - 12);
    // The time scale is static and outlives this scene, so it is put back to 1 for whatever test
    // runs next.
    Time::SetTimeScale(1);
}
