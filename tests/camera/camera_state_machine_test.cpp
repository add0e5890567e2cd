/*
 * Checks how the camera state machine starts, switches and stops the task of its current state.
 * Stub states write their name to a shared log once per step, so the log shows which task ran, how
 * often and whether an old one is still alive. The last test loads the authored configuration
 * instead and walks its chain of states.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_finish_state.h"
#include "camera/camera_follow_state.h"
#include "camera/camera_path_drawing_state.h"
#include "camera/camera_state.h"
#include "camera_fixture.h"
#include "model/camera/camera_config_data_so.h"
#include "platform/content/content_database.h"
#include "platform/engine/engine.h"

using namespace Quillway;
using namespace Quillway::Camera;
using Quillway::Testing::CameraFixture;

namespace {

// Counts its task's steps; its next state is set by the test.
class CountingState : public CameraState {
public:
    explicit CountingState(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void SetNext(CameraState* next) { _nextState = next; }
    Platform::FrameTask Begin(ICameraStateMachine&) override {
        // The loop has no end of its own, so the task runs until the machine stops it. The name is
        // logged before the first wait, which lets a test see whether the first step ran inside
        // the call that entered the state.
        while (true) {
            log_->push_back(name_);
            co_await Platform::NextFrame{};
        }
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace

TEST(CameraStateMachine, SwitchingStopsThePreviousTaskAndRunsTheNewFirstStepAtOnce) {
    CameraFixture f;
    std::vector<std::string> log;
    CountingState a(&log, "A"), b(&log, "B");
    a.SetNext(&b);
    f.Init(&a);
    EXPECT_EQ(log, std::vector<std::string>{"A"});  // inside Init
    f.t.Frames(2);
    // One entry comes from Init and one from each of the two frames.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "A"}));
    f.machine.NextState();
    EXPECT_EQ(log.back(), "B");  // inside the switch
    log.clear();
    f.t.Frames(3);
    // Three frames give exactly three entries of B. A task of A that was still running would add
    // its own between them.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "B", "B"}));
    EXPECT_EQ(f.scene.RunningTaskCount(&f.machine), 1);
    EXPECT_EQ(f.machine.CurrentState(), &b);
}

TEST(CameraStateMachine, AStateThatEndsAtOnceLeavesTheCameraAndNoTaskAndASecondInitRestarts) {
    CameraFixture f;
    std::vector<std::string> log;
    CountingState follow(&log, "F");
    CameraPathDrawingState drawing;
    f.Cam().SetPosition({0, 16, -10});
    f.Cam().SetEulerAngles({50, 0, 0});
    f.Init(&drawing);
    f.t.Frames(5);
    EXPECT_EQ(f.Cam().Position(), (Vec3{0, 16, -10}));
    // The drawing state's task has already finished, yet the state stays current; nothing is left
    // to run each frame.
    EXPECT_EQ(f.scene.RunningTaskCount(&f.machine), 0);

    // A state with an endless task is made current first, so that the second Init has something to
    // stop.
    f.machine.SetState(&follow);
    f.t.Frames(2);
    f.Init(&drawing);
    EXPECT_EQ(f.machine.CurrentState(), &drawing);
    log.clear();
    f.t.Frames(2);
    // Clearing the log after Init and finding it still empty two frames later proves that the
    // earlier state's task is gone.
    EXPECT_TRUE(log.empty());
}

TEST(CameraStateMachine, TheMachineIsIdleBeforeInitAndAfterAnEmptyState) {
    CameraFixture f;
    f.t.Frames(2);  // no current state: the per-frame dispatch does nothing
    std::vector<std::string> log;
    CountingState a(&log, "A");
    f.Init(&a);
    // No SetNext was called on this state, so its next state is null.
    f.machine.NextState();  // a state without a next one: the machine stops
    EXPECT_EQ(f.machine.CurrentState(), nullptr);
    log.clear();
    f.t.Frames(2);
    EXPECT_TRUE(log.empty());
}

TEST(CameraStates, TheAuthoredGraphGoesFromPathDrawingToFollowToFinish) {
    Testing::TestEngine t;
    std::vector<Platform::LoadError> errors;
    auto* config = t.engine().Content().LoadAsset("Config/CameraData", errors);
    // This has to be an ASSERT, because the lines below use the loaded asset.
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();
    auto* camera = dynamic_cast<Model::Camera::CameraConfigDataSO*>(config);
    ASSERT_NE(camera, nullptr);
    CameraState* init = camera->Data().initState;
    ASSERT_NE(dynamic_cast<CameraPathDrawingState*>(init), nullptr);

    // Walk the graph through a machine, as the level root does.
    auto& scene = t.NewScene("Graph");
    auto& machine = scene.CreateObject("Camera").AddComponent<CameraStateMachine>();
    auto& target = scene.CreateObject("Target");
    // No touch pad is given, and the target doubles as the finish point, since only the order of
    // the states matters here.
    machine.Init(&target.GetTransform(), camera->Data(), nullptr, &target.GetTransform(), nullptr);
    // No frame runs between the switches: NextState moves on by itself, whether or not the current
    // state has finished.
    machine.NextState();
    EXPECT_NE(dynamic_cast<CameraFollowState*>(machine.CurrentState()), nullptr);
    machine.NextState();
    EXPECT_NE(dynamic_cast<CameraFinishState*>(machine.CurrentState()), nullptr);
}
