#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "camera/camera_finish_state.h"
#include "camera/camera_follow_state.h"
#include "camera_fixture.h"
#include "platform/core/drawn_poses.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"

using namespace Quillway;
using namespace Quillway::Camera;
using Quillway::Testing::CameraFixture;

namespace {

// A follow camera behind a target at the origin that faces +z.
struct FollowFixture : CameraFixture {
    CameraFollowState follow;
    explicit FollowFixture(float rotationDamping = 2) {
        auto& s = data.FollowState;
        // The offset is used as a height of 9 and a distance of 11, which is measured back along
        // the camera's own forward vector.
        s.positionOffset = {0, 9, 11};
        s.movementDamping = 4;
        s.rotationDamping = rotationDamping;
        s.targetRotationX = 35;
        s.inputSensivity = 10;
        Cam().SetPosition({0, 9, -11});
        Cam().SetEulerAngles({35, 0, 0});
        t.Frame();  // a frame time for the first step, which runs inside Init
        Init(&follow);
    }
    // Euler angles may come back as 350 instead of -10. The signed difference from 0 keeps
    // comparisons near zero valid on both sides of the wrap.
    float Yaw() { return Mathf::DeltaAngle(0, Cam().EulerAngles().y); }
    float Pitch() { return Mathf::DeltaAngle(0, Cam().EulerAngles().x); }
    // One frame with a horizontal drag, then the finger rests.
    void Drag(float dx) {
        pad.holding = true;
        pad.delta = {dx, 0};
        t.Frame();
        // Only the movement is cleared. The pad still counts as held until the test sets holding
        // to false, so later frames see a resting finger.
        pad.delta = {};
    }
};

}  // namespace

TEST(CameraFollowState, TurnsWithTheDragWhileHeldAndSwingsBackToTheCarsHeadingOnRelease) {
    FollowFixture f;
    f.Drag(1);  // 10 degrees asked for; it starts to show one frame later
    EXPECT_NEAR(f.Yaw(), 0, 1e-4f);
    f.t.Frame();
    EXPECT_GT(f.Yaw(), 0.1f);
    f.t.Frames(400);  // the resting finger keeps the turn and keeps the camera from turning back
    EXPECT_NEAR(f.Yaw(), 10, 0.01f);
    f.pad.holding = false;
    f.t.Frame();
    EXPECT_LT(f.Yaw(), 10);
    f.t.Frames(400);
    EXPECT_NEAR(f.Yaw(), 0, 0.01f);
}

TEST(CameraFollowState, StaysBehindTheTargetAndEasesItsHeightAndPitch) {
    FollowFixture f;
    f.Cam().SetEulerAngles({60, 0, 0});
    f.Cam().SetPosition({0, 20, -11});
    f.target.GetTransform().SetPosition({3, 0, 5});
    f.t.Frame();
    // The expected place is worked out from the direction the camera has after the frame, because
    // its pitch is still easing and the horizontal distance changes with it.
    Vec3 forward = f.Cam().Forward();
    EXPECT_NEAR(f.Cam().Position().x, 3 - 11 * forward.x, 1e-4f);
    EXPECT_NEAR(f.Cam().Position().z, 5 - 11 * forward.z, 1e-4f);
    EXPECT_LT(f.Cam().Position().y, 20);
    EXPECT_GT(f.Pitch(), 35);
    // Ten seconds are enough for height and pitch to settle within the tolerance.
    f.t.Frames(600);
    EXPECT_NEAR(f.Cam().Position().y, 9, 1e-3f);
    EXPECT_NEAR(f.Pitch(), 35, 1e-3f);
}

TEST(CameraFollowState, WithFullDampingTheTurnAndThePitchCompleteInOneFrame) {
    // At 60 frames a second, 60 * 1/60 closes the whole gap in one step.
    FollowFixture f(60);  // rotationDamping * frame time = 1
    f.Cam().SetEulerAngles({50, 0, 0});
    f.Drag(1);
    EXPECT_NEAR(f.Pitch(), 35, 1e-3f);
    // The drag's frame only sets the wanted turn, so the yaw needs this second frame, while the
    // pitch was complete after the first.
    f.t.Frame();
    EXPECT_NEAR(f.Yaw(), 10, 1e-3f);
    f.pad.holding = false;
    f.t.Frame();
    EXPECT_NEAR(f.Yaw(), 0, 1e-3f);
}

TEST(CameraFollowState, ADragWithoutSensitivityDoesNotTurn) {
    FollowFixture f;
    f.data.FollowState.inputSensivity = 0;
    // The fixture has already started the machine, so it is started again with the changed data.
    f.Init(&f.follow);
    f.Drag(5);
    f.t.Frames(30);
    EXPECT_NEAR(f.Yaw(), 0, 1e-4f);
}

TEST(CameraFollowState, AtTimeScaleZeroOnlyTheHorizontalPositionFollows) {
    FollowFixture f;
    f.Cam().SetEulerAngles({50, 0, 0});
    f.Cam().SetPosition({0, 20, -11});
    Platform::Time::SetTimeScale(0);
    f.target.GetTransform().SetPosition({4, 0, 2});
    f.target.GetTransform().SetEulerAngles({0, 90, 0});
    f.t.Frames(3);
    EXPECT_NEAR(f.Pitch(), 50, 1e-3f);
    EXPECT_NEAR(f.Yaw(), 0, 1e-3f);
    EXPECT_NEAR(f.Cam().Position().y, 20, 1e-4f);
    // With the pitch held at 50 and the yaw at 0, forward.z is about 0.643, so the camera belongs
    // at z = 2 - 7.07 = -5.07 and at x = 4, straight behind the moved target.
    Vec3 forward = f.Cam().Forward();
    EXPECT_NEAR(f.Cam().Position().x, 4 - 11 * forward.x, 1e-4f);
    EXPECT_NEAR(f.Cam().Position().z, 2 - 11 * forward.z, 1e-4f);
    // The time scale is global and would carry over into later tests. The checks above are
    // EXPECTs, so a failed one still reaches this line.
    Platform::Time::SetTimeScale(1);
}

namespace {

// Drives its body forward each frame, as the car follows its route.
class Driver : public Platform::Behaviour {
public:
    void Update() override {
        auto* rb = GetComponent<Platform::RigidBody>();
        rb->MovePosition(rb->Position() + Vec3{0, 0, 8} * Platform::Time::DeltaTime());
    }
};

// Takes the poses a picture of this frame would draw, after the camera has moved.
class PictureProbe : public Platform::Behaviour {
public:
    Platform::Transform* camera = nullptr;
    Platform::Transform* target = nullptr;
    Vec3 cameraShift, targetShift;
    void LateUpdate() override {
        const Vec3 cameraTrue = camera->Position(), targetTrue = target->Position();
        const Platform::DrawnPoses::Scope scope(GetScene().PrepareDrawnPoses());
        cameraShift = camera->Position() - cameraTrue;
        targetShift = target->Position() - targetTrue;
    }
};

}  // namespace

// The picture shows the driving car between its physics steps; the view keeps to it there, while
// the camera's own transform stays where the logic put it.
TEST(CameraFollowState, TheDrawnViewKeepsToTheDrawnTarget) {
    FollowFixture f;
    f.target.AddComponent<Platform::RigidBody>().useGravity = false;
    f.target.AddComponent<Driver>();
    auto& probe = f.scene.CreateObject("Probe").AddComponent<PictureProbe>();
    probe.camera = &f.Cam();
    probe.target = &f.target.GetTransform();
    f.t.Frames(10);
    float largest = 0;
    for (int i = 0; i < 12; ++i) {
        f.t.Frame();
        EXPECT_NEAR(Distance(probe.cameraShift, probe.targetShift), 0, 1e-4f) << "frame " << i;
        largest = std::max(largest, probe.targetShift.Length());
    }
    EXPECT_GT(largest, 0.01f);  // the car is drawn away from its true pose in some frames
}

TEST(CameraFinishState, GlidesToItsPointAndTurnsToTheFinishOrientation) {
    CameraFixture f;
    CameraFinishState finish;
    f.data.FinishState.rotationOffset = {40, 0, 0};
    f.data.FinishState.movementDamping = 2;
    f.data.FinishState.rotationDamping = 2;
    f.Cam().SetPosition({0, 16, -10});
    f.Cam().SetEulerAngles({50, 30, 0});
    f.finish.GetTransform().SetPosition({0, 12, 50});
    f.finish.GetTransform().SetEulerAngles({0, 180, 0});  // not used
    f.t.Frame();
    f.Init(&finish);
    // Each step closes the same fraction of what is left.
    float before = Distance(f.Cam().Position(), {0, 12, 50});
    f.t.Frame();
    float after = Distance(f.Cam().Position(), {0, 12, 50});
    // A damping of 2 over 1/60 s closes 1/30 of the distance, so 60 units left would become 58.
    EXPECT_NEAR(after, before * (1 - 2.0f / 60), 1e-3f);
    f.t.Frames(600);
    EXPECT_NEAR(Distance(f.Cam().Position(), {0, 12, 50}), 0, 1e-3f);
    // The final orientation is the rotation offset alone; the finish object's half turn must not
    // show up in it.
    EXPECT_LT(Quat::Angle(f.Cam().Rotation(), Quat::Euler(40, 0, 0)), 0.05f);
}

TEST(CameraFinishState, WithoutMovementDampingItStaysPut) {
    CameraFixture f;
    CameraFinishState finish;
    f.data.FinishState.rotationOffset = {40, 0, 0};
    f.data.FinishState.rotationDamping = 2;
    f.Cam().SetPosition({1, 16, -10});
    f.finish.GetTransform().SetPosition({0, 12, 50});
    f.t.Frame();
    f.Init(&finish);
    f.t.Frames(30);
    // Exact equality is meant: with only the rotation damped, thirty frames must not shift the
    // position at all.
    EXPECT_EQ(f.Cam().Position(), (Vec3{1, 16, -10}));
}
