/*
 * Checks the animation systems against the shipped animator controller, from the parameters they
 * set to the movement seen on the bones. A Rig builds a small character, loads the controller and
 * attaches the animator; a test then wraps that animator in a character or shooter animation
 * system and calls its poses. Parameter changes can be read back at once, while state changes and
 * bone movement are read after stepping frames. The tests rely on the two systems differing: the
 * shooter one also handles IdleAim and the Shoot trigger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character_animation_system.h"
#include "character/shooter_animation_system.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Character;
using namespace Quillway::Platform;

namespace {

const std::vector<std::string> kBools = {"Idle", "Run", "Attack", "IdleAim"};

// A character rig (Body with Head and arms, two legs) driven by the shipped controller.
struct Rig {
    // Declared before the scene and the root because both initialisers below depend on it.
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    SceneObject& root = scene.CreateObject("Character");
    Animator* animator = nullptr;

    Rig() {
        std::vector<LoadError> errors;
        auto* controller =
            dynamic_cast<AnimatorController*>(t.engine().Content().LoadAsset("animation/Character", errors));
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].ToString());
        SceneObject& body = scene.CreateObject("Body", &root.GetTransform());
        body.GetTransform().SetLocalPosition({0, 1, 0});
        // Arms hang under Body and legs directly under the root, so an arm is reached by the path
        // Body/ArmL.
        for (const char* part : {"Head", "ArmL", "ArmR"}) scene.CreateObject(part, &body.GetTransform());
        for (const char* part : {"LegL", "LegR"}) scene.CreateObject(part, &root.GetTransform());
        animator = &root.AddComponent<Animator>();
        animator->SetController(controller);
    }
    // Joins the names of the set bools in the order of kBools, not in the order they were set: Run
    // and IdleAim together give "Run,IdleAim". One string comparison thus also proves that the
    // other bools are off.
    std::string OnBools() const {
        std::string on;
        for (auto& b : kBools)
            if (animator->GetBool(b)) on += (on.empty() ? "" : ",") + b;
        return on;
    }
    bool InState(const char* name) const { return animator->GetCurrentStateInfo(0).IsName(name); }
};

}  // namespace

TEST(CharacterAnimation, ShippedControllerHasTheFourPoseBoolsAndTheShootTrigger) {
    Rig rig;
    const AnimatorController* c = rig.animator->controller;
    // Stops the test here if the controller failed to load, since the loop below dereferences it.
    ASSERT_NE(c, nullptr);
    for (auto& b : kBools) {
        // Parameters are looked up by the hash of their name, and a negative index means the
        // controller has no such parameter.
        int i = c->FindParameter(Animator::StringToHash(b));
        ASSERT_GE(i, 0) << b;
        EXPECT_EQ(c->TypeOf(i), AnimatorController::ParameterType::Bool) << b;
    }
    int shoot = c->FindParameter(Animator::StringToHash("Shoot"));
    ASSERT_GE(shoot, 0);
    EXPECT_EQ(c->TypeOf(shoot), AnimatorController::ParameterType::Trigger);
}

TEST(CharacterAnimation, PoseBoolsAreExclusive) {
    Rig rig;
    CharacterAnimationSystem animation(rig.animator);
    animation.Attack();
    EXPECT_EQ(rig.OnBools(), "Attack");
    animation.Run();
    EXPECT_EQ(rig.OnBools(), "Run");
    animation.Idle();
    EXPECT_EQ(rig.OnBools(), "Idle");
    rig.animator->SetBool("IdleAim", true);
    animation.Run();  // a character system does not know IdleAim and leaves it alone
    EXPECT_EQ(rig.OnBools(), "Run,IdleAim");
}

TEST(CharacterAnimation, ShooterAimClearsEveryOtherParameterAndShootChangesNoBool) {
    Rig rig;
    ShooterAnimationSystem animation(rig.animator);
    animation.Run();
    animation.Shoot();
    // GetBool on a trigger shows whether it is still pending. No frame has run since Shoot, so no
    // transition has consumed it yet.
    EXPECT_TRUE(rig.animator->GetBool("Shoot"));
    EXPECT_EQ(rig.OnBools(), "Run");  // the trigger changed no bool
    animation.IdleAim();
    EXPECT_EQ(rig.OnBools(), "IdleAim");
    EXPECT_FALSE(rig.animator->GetBool("Shoot"));  // a pending shot is cleared too
    // Called through the base interface, Attack must still clear IdleAim, which the plain
    // character system would leave set.
    ICharacterAnimationSystem& asCharacter = animation;
    asCharacter.Attack();
    EXPECT_EQ(rig.OnBools(), "Attack");
}

TEST(CharacterAnimation, ShippedStatesFollowTheBoolsAndAShotReturnsToTheAimPose) {
    Rig rig;
    ShooterAnimationSystem animation(rig.animator);
    // The animator picks its state while a frame runs, so each pose call in this test is followed
    // by a frame before the state is read.
    rig.t.Frame();
    EXPECT_TRUE(rig.InState("Idle"));
    animation.Run();
    rig.t.Frame();
    EXPECT_TRUE(rig.InState("Run"));
    animation.IdleAim();
    rig.t.Frame();
    EXPECT_TRUE(rig.InState("IdleAim"));
    animation.Shoot();
    rig.t.Frame();
    EXPECT_TRUE(rig.InState("Shoot"));
    rig.t.Frames(12);  // 0.2 s: the recoil lasts 0.15 s
    EXPECT_FALSE(rig.InState("Shoot"));
    EXPECT_TRUE(rig.InState("IdleAim"));
    animation.Shoot();  // shooting again mid-recoil restarts it
    rig.t.Frame();
    animation.Shoot();
    rig.t.Frame();
    EXPECT_TRUE(rig.InState("Shoot"));
    // Below 0.5 means that less than half of the 0.15 s recoil, under 0.075 s, has played.
    EXPECT_LT(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
}

TEST(CharacterAnimation, RunningMovesTheRigAndStopFreezesIt) {
    Rig rig;
    CharacterAnimationSystem animation(rig.animator);
    Transform* arm = rig.root.GetTransform().Find("Body/ArmL");
    animation.Run();
    rig.t.Frames(5);
    // Sampled after five frames of running, so the comparison is between two moments of the run
    // and not between the rest pose and the run.
    Quat before = arm->LocalRotation();
    rig.t.Frames(5);
    EXPECT_GT(Quat::Angle(before, arm->LocalRotation()), 1.0f);  // the arm swings
    animation.Stop();
    // Stop switches the animator off instead of choosing another pose. Nothing writes to the bones
    // afterwards, which is why the rotation is compared exactly below.
    EXPECT_FALSE(rig.animator->Enabled());
    Quat frozen = arm->LocalRotation();
    rig.t.Frames(10);
    EXPECT_EQ(arm->LocalRotation(), frozen);
}
