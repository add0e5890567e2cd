/*
 * Runs an Animator on a two-object rig and checks which state it is in, how far that state has
 * played and where the animated child ends up. Character supplies the clips and the controller,
 * BuildRig puts them into a live scene, and the tests then set parameters and step frames.
 * Parameters take effect in the next frame, not when they are set. Steps are 0.25 or 0.125 s,
 * which floats hold exactly, so sums land right on clip ends and exit points.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform_animation/animation_fixture.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::AtExit;
using Testing::When;

namespace {

// A character's controller: exclusive bool states "Idle", "Run", "Attack" reached from any
// state, "IdleAim" reached from "Idle" or "Run", a trigger "Shoot" that plays a 0.5 s state once
// and returns to "IdleAim" at its end, and "Run" left for "Idle" when its bool turns false.
struct Character {
    std::unique_ptr<AnimationClip> idle = Testing::MakeClip(1, true, "Body", {0, 0, 0}, {0, 1, 0});
    std::unique_ptr<AnimationClip> run = Testing::MakeClip(1, true, "Body", {0, 0, 0}, {0, 0, 4});
    std::unique_ptr<AnimationClip> attack = Testing::MakeClip(1, false, "Body", {0, 0, 0}, {8, 0, 0});
    std::unique_ptr<AnimationClip> shoot = Testing::MakeClip(0.5f, false, "Body", {0, 0, 0}, {0, 0, -1});
    // Holds plain pointers to the clips above, so it is declared after them and destroyed before
    // them.
    AnimatorController controller;

    Character() {
        for (const char* p : {"Idle", "Run", "Attack", "IdleAim"}) controller.parameters.push_back({p, "Bool", false});
        controller.parameters.push_back({"Shoot", "Trigger", false});
        // Parameter 0 is "Idle". With it true from the start, a fresh rig stays in Idle until a
        // test selects something else.
        controller.parameters[0].defaultValue = true;
        controller.states = {{"Idle", idle.get()},
                             {"Run", run.get()},
                             {"Attack", attack.get()},
                             {"IdleAim", idle.get()},
                             {"Shoot", shoot.get()}};
        // The order is relied on: the exit-time test removes the third entry, the way into Attack
        // from any state, by its index.
        controller.transitions = {
            When("*", "Idle", {{"Idle", true}}),
            When("*", "Run", {{"Run", true}}),
            When("*", "Attack", {{"Attack", true}}),
            When("Idle", "IdleAim", {{"IdleAim", true}}),
            When("Run", "IdleAim", {{"IdleAim", true}}),
            When("IdleAim", "Shoot", {{"Shoot", true}}),
            AtExit("Shoot", "IdleAim", 1),
            When("Run", "Idle", {{"Run", false}}),
        };
        EXPECT_TRUE(controller.Build());
    }
};

struct Rig {
    Animator* animator;
    Transform* body;
};

// The child's name "Body" must match the path of the clip tracks, or nothing would move. The
// controller is assigned before the scene is adopted, so it is there when the Animator wakes. The
// scene owns both objects; Rig only points at their parts.
Rig BuildRig(Testing::TestEngine& t, AnimatorController& controller) {
    auto scene = std::make_unique<Scene>("Anim");
    auto& root = scene->CreateObject("Character");
    auto& body = scene->CreateObject("Body", &root.GetTransform());
    Rig r{&root.AddComponent<Animator>(), &body.GetTransform()};
    r.animator->controller = &controller;
    t.engine().AdoptScene(std::move(scene));
    return r;
}

bool In(const Animator& a, const char* state) { return a.GetCurrentStateInfo(0).IsName(state); }

// The exclusive-bool pattern game code uses: all others false, then the wanted one true.
void Select(Animator& a, const char* wanted) {
    // Setting a bool starts no transition by itself, so the moment when all four are false is not
    // acted on.
    for (const char* p : {"Idle", "Run", "Attack", "IdleAim"}) a.SetBool(Animator::StringToHash(p), false);
    a.SetBool(Animator::StringToHash(wanted), true);
}

}  // namespace

TEST(Animator, StartsInTheDefaultStateAndReportsIt) {
    Testing::TestEngine t;
    Character c;
    c.controller.defaultState = "Attack";
    // Character has already built the controller once; it is built again after the change of
    // default state.
    ASSERT_TRUE(c.controller.Build());
    Rig r = BuildRig(t, c.controller);
    // Read before any frame has run: the default state is entered on adoption, although the "Idle"
    // bool is true and would lead away from Attack in the first frame.
    AnimatorStateInfo info = r.animator->GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Attack"));
    EXPECT_TRUE(info.IsName("Base Layer.Attack"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FALSE(info.IsName(""));
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Attack"));
    // The controller has no second layer; asking for one gives an info that does not match the
    // state.
    EXPECT_FALSE(r.animator->GetCurrentStateInfo(1).IsName("Attack"));
}

TEST(Animator, SettingOneBoolSwitchesStateAndAFalseBoolLeavesIt) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    t.Frame(0.25f);
    EXPECT_TRUE(In(*r.animator, "Idle"));

    Select(*r.animator, "Run");
    t.Frame(0.25f);
    EXPECT_TRUE(In(*r.animator, "Run"));
    EXPECT_FALSE(r.animator->GetBool("Idle"));
    // Still true: the any-state transition must not restart "Run" every frame.
    t.Frames(2, 0.25f);
    // The frame that entered Run left it at 0, and two more of 0.25 s bring it to 0.5. A restart
    // every frame would keep it at 0.
    EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);

    // With "Run" now false, Run's own way out to Idle applies as well, yet the transition to
    // Attack must win.
    Select(*r.animator, "Attack");
    t.Frame(0.25f);
    EXPECT_TRUE(In(*r.animator, "Attack"));
    EXPECT_FALSE(r.animator->GetBool("Run"));

    Select(*r.animator, "Run");
    t.Frame(0.25f);
    ASSERT_TRUE(In(*r.animator, "Run"));
    r.animator->SetBool("Run", false);  // nothing else set: only Run's own exit applies
    t.Frame(0.25f);
    EXPECT_TRUE(In(*r.animator, "Idle"));
}

TEST(Animator, TriggerFiresOnceAndIsConsumed) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    Select(*r.animator, "IdleAim");
    t.Frame(0.125f);
    ASSERT_TRUE(In(*r.animator, "IdleAim"));

    r.animator->SetTrigger("Shoot");
    // A pending trigger reads as true through GetBool, and as false once a transition has used it
    // up.
    EXPECT_TRUE(r.animator->GetBool("Shoot"));
    t.Frame(0.125f);
    EXPECT_TRUE(In(*r.animator, "Shoot"));
    EXPECT_FALSE(r.animator->GetBool("Shoot"));
    t.Frames(4, 0.125f);  // 0.5 s: the shot ends, back to aiming, and no second shot
    EXPECT_TRUE(In(*r.animator, "IdleAim"));
    t.Frames(8, 0.125f);
    EXPECT_TRUE(In(*r.animator, "IdleAim"));

    // A trigger no transition can take waits for one; ResetTrigger withdraws it.
    Select(*r.animator, "Run");
    t.Frame(0.125f);
    r.animator->SetTrigger(Animator::StringToHash("Shoot"));
    // No transition out of Run asks for "Shoot", so the trigger stays pending through these
    // frames.
    t.Frames(3, 0.125f);
    EXPECT_TRUE(r.animator->GetBool("Shoot"));
    Select(*r.animator, "IdleAim");
    t.Frames(2, 0.125f);  // IdleAim, then the waiting trigger fires
    EXPECT_TRUE(In(*r.animator, "Shoot"));

    t.Frames(4, 0.125f);
    ASSERT_TRUE(In(*r.animator, "IdleAim"));
    r.animator->SetTrigger("Shoot");
    r.animator->ResetTrigger("Shoot");
    // The trigger would have fired in the first of these frames had it not been withdrawn.
    t.Frames(2, 0.125f);
    EXPECT_TRUE(In(*r.animator, "IdleAim"));
}

TEST(Animator, SetBoolOnATriggerClearsIt) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    r.animator->SetTrigger("Shoot");
    r.animator->SetBool("Shoot", false);
    Select(*r.animator, "IdleAim");
    // Two frames are needed: the first enters IdleAim, and only from there could a trigger that
    // was still set lead to Shoot in the second.
    t.Frames(2, 0.125f);
    EXPECT_TRUE(In(*r.animator, "IdleAim"));
}

// Normalised time counts plays of the clip: 1 exactly at the end, then on past it; a state that
// plays once holds its last pose, a looping one starts over.
TEST(Animator, NormalisedTimeReachesOneAtTheClipsEndAndGrowsOn) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    Select(*r.animator, "Attack");
    // A frame of zero length takes the transition without using up any time, so the counts below
    // start from exactly 0.
    t.Frame(0);
    ASSERT_TRUE(In(*r.animator, "Attack"));
    struct Case {
        int frames;
        float normalized;
        float x;
    };
    // Frames add up from case to case: 0.75 of the way to x = 8 is 6, the end is 8, and at 1.5
    // plays the pose is still 8.
    for (Case k : {Case{3, 0.75f, 6}, Case{1, 1.0f, 8}, Case{2, 1.5f, 8}}) {
        t.Frames(k.frames, 0.25f);
        EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, k.normalized);
        EXPECT_NEAR(r.body->LocalPosition().x, k.x, 1e-4f);
    }

    Select(*r.animator, "Idle");
    t.Frame(0.25f);      // the new state starts from 0
    t.Frames(6, 0.25f);  // looping: one and a half plays
    EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, 1.5f);
    // One and a half plays of a looping clip put the body halfway up again, at 0.5.
    EXPECT_NEAR(r.body->LocalPosition().y, 0.5f, 1e-4f);
}

TEST(Animator, ExitTimeWaitsForItsMomentAndLoopsLeaveAtTheNextPass) {
    Testing::TestEngine t;
    Character c;
    // Only an exit-time transition leads to Attack in this test.
    c.controller.transitions.erase(c.controller.transitions.begin() + 2);
    // The exit point must be passed and the bool must be true; neither is enough alone.
    c.controller.transitions.push_back(AtExit("Idle", "Attack", 0.5f));
    c.controller.transitions.back().conditions = {{"Attack", true}};
    ASSERT_TRUE(c.controller.Build());
    Rig r = BuildRig(t, c.controller);
    t.Frames(3, 0.25f);  // Idle at 0.75, past its exit point for this loop
    r.animator->SetBool("Attack", true);
    t.Frame(0.25f);  // 1.0
    EXPECT_TRUE(In(*r.animator, "Idle"));
    t.Frame(0.25f);  // 1.25
    EXPECT_TRUE(In(*r.animator, "Idle"));
    // The exit point comes once per loop, at 0.5, 1.5 and so on. Being past 0.5 when the bool
    // turns true does not count, so Idle plays on until 1.5.
    t.Frame(0.25f);  // 1.5: the next pass
    EXPECT_TRUE(In(*r.animator, "Attack"));
}

TEST(Animator, TimeScaleZeroAndDisablingFreezeIt) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    t.Frames(2, 0.25f);
    Time::SetTimeScale(0);
    Select(*r.animator, "Run");
    // A time scale of 0 holds back transitions as well as time, unlike the zero-length frame used
    // earlier: Run stays requested and is entered once the scale is 1 again.
    t.Frames(5, 0.25f);
    EXPECT_TRUE(In(*r.animator, "Idle"));
    EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
    EXPECT_NEAR(r.body->LocalPosition().y, 0.5f, 1e-4f);
    Time::SetTimeScale(1);
    t.Frame(0.25f);
    EXPECT_TRUE(In(*r.animator, "Run"));
    t.Frame(0.25f);

    r.animator->SetEnabled(false);
    t.Frames(3, 0.25f);
    // Run had played for one frame of 0.25 s. The pose stays with it: a quarter of 4 along z is 1.
    EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, 0.25f);
    EXPECT_NEAR(r.body->LocalPosition().z, 1, 1e-4f);
    r.animator->SetEnabled(true);
    t.Frame(0.25f);
    // Enabling it again goes on from 0.25 instead of starting the state over.
    EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
}

TEST(Animator, UnknownParameterIsIgnoredWithOneWarning) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    LogCapture log;
    for (int i = 0; i < 3; ++i) r.animator->SetBool("Jump", true);
    // A bare hash has no name to show, so the warning gives the number.
    r.animator->SetTrigger(12345);
    EXPECT_EQ(log.Count("has no parameter 'Jump'"), 1);
    EXPECT_EQ(log.Count("name hash 12345"), 1);
    EXPECT_FALSE(r.animator->GetBool("Jump"));
    EXPECT_FALSE(r.animator->HasParameter(Animator::StringToHash("Jump")));
    EXPECT_TRUE(r.animator->HasParameter(Animator::StringToHash("IdleAim")));
}

TEST(Animator, NameHashIsStableAndDistinct) {
    // Also proves that the hash can be computed at compile time.
    static_assert(Animator::StringToHash("Idle") != Animator::StringToHash("Run"));
    EXPECT_EQ(Animator::StringToHash(""), 0);
    EXPECT_EQ(Animator::StringToHash(std::string("Shoot")), Animator::StringToHash("Shoot"));
    EXPECT_NE(Animator::StringToHash("Open"), Animator::StringToHash("open"));
}

TEST(Animator, DestroyedTargetsAndAnimatorsLeaveThePhase) {
    Testing::TestEngine t;
    Character c;
    Rig r = BuildRig(t, c.controller);
    t.Frame(0.25f);
    auto* system = t.scene().FindModule<AnimationSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->PlayerCount(), 1);
    t.scene().Destroy(r.body->Owner());
    // Destruction takes effect at the end of the first frame, so the second one plays with the
    // track's target gone. The Animator keeps counting all the same: 0.25 + 0.5 = 0.75.
    t.Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(r.animator->GetCurrentStateInfo(0).normalizedTime, 0.75f);
    t.scene().Destroy(r.animator->Object());
    t.Frames(2, 0.25f);
    // A destroyed Animator must leave the system's list, or the next frame would work on a freed
    // object.
    EXPECT_EQ(system->PlayerCount(), 0);
}
