/*
 * Drives a walking character through simulated input axes in a scene built in code and checks how
 * far it moves, how it turns, its animator bool and its single-instance rule. Each test owns an
 * engine, adds walkers through one helper, sets axes, runs frames and then reads the transforms.
 * Axis values hold across frames until they are cleared, and both walkers in the duplicate test
 * read the same ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/physics/rigid_body.h"
#include "prototype_fixtures.h"
#include "prototypes/character_control.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::Author;

namespace {

// Counts the physics steps, so that expected distances follow the steps actually taken.
class StepCounter : public Behaviour {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// A controller with the one bool the character drives.
struct RunController {
    AnimatorController controller;
    RunController() {
        controller.parameters.push_back({"IsRun", "Bool", false});
        controller.states = {{"Idle", nullptr}};
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(controller.Build());
    }
};

struct Walker {
    SceneObject* object;
    CharacterControl* control;
};

// No ground is created in these scenes, so gravity is switched off to keep the height at its start
// value. The speeds set here, 3 and 5, are the ones the expected distance and turn are worked out
// from.
Walker AddWalker(Scene& scene, const char* name, Vec3 at, AnimatorController* controller = nullptr) {
    auto& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(at);
    auto& body = o.AddComponent<RigidBody>();
    body.useGravity = false;
    if (controller) o.AddComponent<Animator>().controller = controller;
    auto& control = o.AddComponent<CharacterControl>();
    Author(control, {{"_playerSpeed", 3}, {"_rotationSpeed", 5}});
    return {&o, &control};
}

InputDriver& Input(Testing::TestEngine& t) { return t.engine().Service<InputDriver>(); }

}  // namespace

TEST(CharacterControl, TheAxesShiftItEachPhysicsStepTurnItAndDriveIsRun) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    RunController run;
    auto& counter = scene.CreateObject("Steps").AddComponent<StepCounter>();
    Walker w = AddWalker(scene, "Hero", {1, 0, 2}, &run.controller);
    auto* animator = w.object->GetComponent<Animator>();
    Transform& hero = w.object->GetTransform();

    t.Frames(3);
    EXPECT_TRUE(hero.Position() == Vec3(1, 0, 2)) << "no input, no motion";
    EXPECT_FALSE(animator->GetBool("IsRun"));

    Input(t).SetAxisForTest("Horizontal", 1);
    Input(t).SetAxisForTest("Vertical", 0.5f);
    // The idle frames above already took physics steps; only those taken with the axes set may
    // count.
    counter.steps = 0;
    t.Frames(30);
    const int steps = counter.steps;
    // With no steps the expected position would equal the start, and the position checks below
    // would pass without any motion.
    ASSERT_GT(steps, 10);
    // At 0.02 s a step, 30 frames of 1/60 s give about 25 steps: 0.02 x 3 x 25 = 1.5, so x goes
    // from 1 to 2.5 and z from 2 to 2.75. The input is used at its full length of about 1.12, not
    // normalized.
    const Vec3 expected = Vec3{1, 0, 2} + Vec3{1, 0, 0.5f} * (0.02f * 3 * static_cast<float>(steps));
    EXPECT_NEAR(hero.Position().x, expected.x, 1e-3f);
    EXPECT_NEAR(hero.Position().y, 0, 1e-3f) << "moved in world space, not by a force, and not up";
    EXPECT_NEAR(hero.Position().z, expected.z, 1e-3f);
    EXPECT_TRUE(animator->GetBool("IsRun"));
    // Each step slerps a tenth of the way (rotation speed 5 x step 0.02) toward the heading.
    const Quat heading = Quat::LookRotation(Vec3{1, 0, 0.5f}.Normalized());
    const float startAngle = Quat::Angle(Quat::Identity(), heading);
    // Each step leaves 0.9 of the remaining angle, so the factors multiply: after 25 steps about
    // 0.07 of the start angle is left.
    EXPECT_NEAR(Quat::Angle(hero.Rotation(), heading), startAngle * std::pow(0.9f, static_cast<float>(steps)), 0.05f);
    EXPECT_TRUE(w.control->LastInput() == Vec3(1, 0, 0.5f));

    Input(t).ClearAxisForTest("Horizontal");
    Input(t).ClearAxisForTest("Vertical");
    // Taken right after the axes are cleared and compared exactly, so even a short glide would
    // fail.
    const Vec3 stopped = hero.Position();
    t.Frames(5);
    EXPECT_TRUE(hero.Position() == stopped);
    EXPECT_FALSE(animator->GetBool("IsRun"));
    EXPECT_TRUE(w.control->LastInput() == Vec3(1, 0, 0.5f)) << "the last input is kept";
}

TEST(CharacterControl, ASecondCopyLogsTheDuplicateOnceAtCreationAndBothKeepMoving) {
    Testing::TestEngine t;
    LogCapture log;
    Scene& scene = t.NewScene();
    Walker first = AddWalker(scene, "Hero", {0, 0, 0});
    EXPECT_TRUE(log.Lines().empty());
    Walker second = AddWalker(scene, "Twin", {5, 0, 0});
    const char* message = "Double script CharacterControl on Hero & Twin";
    EXPECT_TRUE(log.Contains(message, LogLevel::Error));
    EXPECT_EQ(CharacterControl::Instance(), first.control) << "the first one stays the instance";

    Input(t).SetAxisForTest("Vertical", -1);
    t.Frames(30);
    // Counted after 30 frames, so a message repeated per frame would show up here.
    EXPECT_EQ(log.Count(message), 1);
    EXPECT_LT(first.object->GetTransform().Position().z, -1);
    EXPECT_LT(second.object->GetTransform().Position().z, -1);
    EXPECT_NEAR(first.object->GetTransform().Position().z, second.object->GetTransform().Position().z, 1e-4f);

    // Once the first is gone, the next one created takes its place without complaint.
    scene.Destroy(*first.object);
    scene.Destroy(*second.object);
    t.Frame();
    // Cleared only after the removals and a frame, so the last check sees just what creating the
    // third walker logs.
    log.Clear();
    Walker third = AddWalker(scene, "Heir", {0, 0, 0});
    EXPECT_EQ(CharacterControl::Instance(), third.control);
    EXPECT_TRUE(log.Lines().empty());
}
