#include <gtest/gtest.h>

#include <vector>

#include "car/car_engine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Car::CarEngine;

namespace {

// Runs the engine's tasks, as the presenter does.
class Host : public Behaviour {};

// A floating body (no gravity) at the origin facing +z.
struct EngineFixture {
    Testing::TestEngine t;
    Scene& scene = t.NewScene("Engine");
    SceneObject& car = scene.CreateObject("Car");
    RigidBody& body = car.AddComponent<RigidBody>();
    Host& host = car.AddComponent<Host>();
    Model::Car::CarConfigData data;
    std::unique_ptr<CarEngine> engine;
    int lastPointReached = 0, aligned = 0;

    explicit EngineFixture(float minimumDistance = 1.0f) {
        car.SetLayer(9);
        body.useGravity = false;
        car.AddComponent<BoxCollider>().size = {1, 1, 2};
        data.minimumDistanceToFollow = minimumDistance;
        t.Frame();
        engine = std::make_unique<CarEngine>(&body, data);
        engine->LastPointReached.Subscribe(this, 0, [this] { ++lastPointReached; });
        engine->AlignedToFinishPoint.Subscribe(this, 1, [this] { ++aligned; });
    }
    void Drive(std::vector<Vec3> points, float speed) {
        host.StartTask(engine->MoveTowardsPathRoutine(std::move(points), speed));
    }
    int FramesUntilTheEnd(int limit) {
        int n = 0;
        while (lastPointReached == 0 && n < limit) {
            t.Frame();
            ++n;
        }
        return n;
    }
    float Yaw() { return body.Rotation().EulerAngles().y; }
};

}  // namespace

TEST(CarEngine, DrivesThroughThePathAtItsSpeedAndReportsTheLastPointOnce) {
    EngineFixture f;
    f.Drive({{0, 0, 10}, {6, 0, 20}}, 8);
    int frames = f.FramesUntilTheEnd(1000);
    EXPECT_EQ(f.lastPointReached, 1);
    // About 10 + 11.7 units at 8 per second, less the reach distance at each point.
    EXPECT_GT(frames, 60 * 2);
    EXPECT_LT(frames, 60 * 3);
    EXPECT_LE(Distance(f.body.Position(), {6, 0, 20}), 1.0f);
    EXPECT_GT(Distance(f.body.Position(), {6, 0, 20}), 0.8f);  // it never drives onto the point
    EXPECT_GT(f.Yaw(), 5);                                     // heading turned toward the second point
    f.t.Frames(10);
    EXPECT_EQ(f.lastPointReached, 1);
    EXPECT_EQ(f.scene.RunningTaskCount(&f.host), 0);
}

TEST(CarEngine, PointsAlreadyInRangeArePassedOverInTheSameStep) {
    EngineFixture f;
    f.Drive({{0.3f, 0, 0.2f}, {0.6f, 0, -0.4f}, {0, 0, 10}}, 6);
    // The first step, inside the start, already moves toward the third point.
    EXPECT_NEAR(f.body.Position().x, 0, 1e-5f);
    EXPECT_GT(f.body.Position().z, 0);
    EXPECT_EQ(f.lastPointReached, 0);
}

TEST(CarEngine, AllPointsInRangeEndAtOnceWithoutMoving) {
    EngineFixture f;
    f.Drive({{0.3f, 0, 0.2f}, {0, 0, 0.5f}}, 6);
    EXPECT_EQ(f.lastPointReached, 1);
    EXPECT_EQ(f.body.Position(), (Vec3{0, 0, 0}));
}

TEST(CarEngine, WithNoReachDistanceTheCarEndsExactlyOnThePoint) {
    EngineFixture f(0);
    f.Drive({{0, 0, 3}}, 6);
    f.FramesUntilTheEnd(200);
    EXPECT_EQ(f.lastPointReached, 1);
    EXPECT_EQ(f.body.Position(), (Vec3{0, 0, 3}));
}

TEST(CarEngine, NothingMovesOrTurnsAtTimeScaleZero) {
    EngineFixture f;
    Time::SetTimeScale(0);
    f.t.Frame();  // a frame of game time 0, so the first step inside the start moves nothing too
    f.Drive({{5, 0, 10}}, 8);
    f.t.Frames(30);
    EXPECT_EQ(f.body.Position(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(Mathf::DeltaAngle(0, f.Yaw()), 0, 1e-4f);
    EXPECT_EQ(f.scene.RunningTaskCount(&f.host), 1);  // still stepping
    Time::SetTimeScale(1);
    f.t.Frames(5);
    EXPECT_GT(f.body.Position().z, 0.1f);
}

TEST(CarEngine, APointAboveTheCarDoesNotTiltIt) {
    EngineFixture f;
    f.Drive({{3, 6, 3}}, 4);
    f.t.Frames(20);
    Vec3 e = f.body.Rotation().EulerAngles();
    EXPECT_NEAR(Mathf::DeltaAngle(0, e.x), 0, 1e-3f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, e.z), 0, 1e-3f);
    EXPECT_GT(f.Yaw(), 1);
    EXPECT_GT(f.body.Position().y, 0.5f);  // travel is in all three coordinates
}

TEST(CarEngine, AlignmentTurnsOnTheSpotUntilItFacesThePoint) {
    EngineFixture f;
    auto& point = f.scene.CreateObject("Point");
    point.GetTransform().SetPosition({10, 0, 0});
    f.t.Frame();
    f.host.StartTask(f.engine->AlignToPointRoutine(&point.GetTransform()));
    float before = f.Yaw();
    f.t.Frames(300);
    EXPECT_GT(f.Yaw(), before);
    EXPECT_GT(f.Yaw(), 85);
    EXPECT_LT(f.Yaw(), 90.001f);
    EXPECT_EQ(f.body.Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(f.aligned, 0);  // the end test asks for a yaw within 0.00001 degree

    // Facing it already: raised inside the start, with no turn.
    f.host.StopAllTasks();
    f.body.MoveRotation(Quat::LookRotation(Vec3{10, 0, 0} - f.body.Position()));
    f.host.StartTask(f.engine->AlignToPointRoutine(&point.GetTransform()));
    EXPECT_EQ(f.aligned, 1);
    EXPECT_EQ(f.scene.RunningTaskCount(&f.host), 0);
}
