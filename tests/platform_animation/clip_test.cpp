/*
 * Steps a small scene through frames of known length and checks the poses that animation clips
 * leave on it. ArmClip makes the clip, and BuildRig makes the tree of Root, Body, Arm and Flag
 * with a player on Root and gives it to the engine. Most tests then advance time through the
 * engine and read the transforms back, while the shorter-arc test samples a rotation track
 * directly. Expected positions are plain fractions of the end key, so 0.5 s into the 2 s clip is a
 * quarter of {2, 4, -6}.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/animation/animation.h"
#include "platform/animation/animation_clip.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/sprite_renderer.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// A 2-second clip that moves, turns and grows "Body/Arm" and hides "Body/Flag" half way.
std::unique_ptr<AnimationClip> ArmClip(bool loop) {
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 2;
    clip->loop = loop;
    AnimationTrack arm;
    arm.path = "Body/Arm";
    arm.position = {{0, {0, 0, 0}}, {2, {2, 4, -6}}};
    arm.rotation = {{0, {0, 0, 0}}, {2, {0, 90, 0}}};
    arm.scale = {{0, {1, 1, 1}}, {2, {3, 3, 3}}};
    clip->tracks.push_back(arm);
    AnimationBoolTrack flag;
    flag.path = "Body/Flag";
    // Bool keys switch at their own time and do not blend: the flag is on before 1 s and already
    // off in the frame that lands exactly on 1 s.
    flag.keys = {{0, true}, {1, false}};
    clip->boolTracks.push_back(flag);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(clip->Build());
    return clip;
}

// Plain pointers into the scene, which the engine owns once BuildRig has handed it over; they must
// not be used after that scene is gone.
struct Rig {
    Scene* scene;
    SceneObject* root;
    Transform* arm;
    SceneObject* flag;
    Animation* player;
};

Rig BuildRig(Testing::TestEngine& t, AnimationClip* clip) {
    auto scene = std::make_unique<Scene>("Anim");
    Rig r{};
    r.root = &scene->CreateObject("Root");
    auto& body = scene->CreateObject("Body", &r.root->GetTransform());
    auto& arm = scene->CreateObject("Arm", &body.GetTransform());
    // A position the clip does not pass through, so a test can tell an arm that was never posed
    // from one posed at the start key.
    arm.GetTransform().SetLocalPosition({9, 9, 9});
    r.arm = &arm.GetTransform();
    r.flag = &scene->CreateObject("Flag", &body.GetTransform());
    r.player = &r.root->AddComponent<Animation>();
    // The clip is set before the scene is adopted, so the player has it from the start and can
    // begin without a call to Play.
    r.player->clip = clip;
    // Moving the unique_ptr hands over ownership but leaves the scene at its address, so the
    // pointers collected above stay valid.
    r.scene = &t.engine().AdoptScene(std::move(scene));
    return r;
}

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

// The first frame poses the start even with no game time; then each frame of 0.5 s moves a
// quarter of the way, rotations by the shorter arc, and a non-looping clip holds its end.
TEST(AnimationClip, PosesAChildByPathAtStartMiddleAndEnd) {
    Testing::TestEngine t;
    auto clip = ArmClip(false);
    Rig r = BuildRig(t, clip.get());
    t.Frame(0);
    ExpectNear(r.arm->LocalPosition(), {0, 0, 0});
    EXPECT_TRUE(r.flag->ActiveSelf());
    struct Case {
        int frames;
        Vec3 position;
        float yaw;
        float scale;
        bool flagActive;
    };
    // The cases run on from one another on the same rig, so the clip time is 1 s, 2 s and then 3
    // s. At 1 s the scale is half way from 1 to 3, which is 2; the last case is past the end and
    // must repeat the end pose.
    for (Case c :
         {Case{2, {1, 2, -3}, 45, 2, false}, Case{2, {2, 4, -6}, 90, 3, false}, Case{2, {2, 4, -6}, 90, 3, false}}) {
        t.Frames(c.frames, 0.5f);
        SCOPED_TRACE(Time::GameTime());
        ExpectNear(r.arm->LocalPosition(), c.position);
        EXPECT_NEAR(r.arm->LocalEulerAngles().y, c.yaw, 1e-2f);
        ExpectNear(r.arm->LocalScale(), Vec3::One() * c.scale);
        EXPECT_EQ(r.flag->ActiveSelf(), c.flagActive);
    }
    EXPECT_FALSE(r.player->IsPlaying());
}

TEST(AnimationClip, LoopingClipWrapsAndKeepsPlaying) {
    Testing::TestEngine t;
    auto clip = ArmClip(true);
    Rig r = BuildRig(t, clip.get());
    t.Frames(5, 0.5f);  // 2.5 s: a quarter into the second loop
    // 2.5 s less one length of 2 s leaves 0.5 s, a quarter of the way to the end key. The flag is
    // on again because its off key at 1 s has not come round yet.
    ExpectNear(r.arm->LocalPosition(), {0.5f, 1, -1.5f});
    EXPECT_TRUE(r.flag->ActiveSelf());
    EXPECT_TRUE(r.player->IsPlaying());
}

TEST(AnimationClip, RotationKeysTakeTheShorterWayAcrossZero) {
    AnimationTrack track;
    // From 350 to 10 the short way is 20 degrees through zero, so a quarter of it is 355. Blending
    // the raw numbers would swing back through 180 instead.
    track.rotation = {{0, {0, 350, 0}}, {1, {0, 10, 0}}};
    AnimationClip clip;
    clip.tracks.push_back(track);
    ASSERT_TRUE(clip.Build());
    Vec3 mid = AnimationClip::SampleRotation(clip.tracks[0], 0.5f).EulerAngles();
    EXPECT_NEAR(std::fmod(mid.y + 360.0f, 360.0f), 0.0f, 1e-2f) << mid.y;
    EXPECT_NEAR(AnimationClip::SampleRotation(clip.tracks[0], 0.25f).EulerAngles().y, 355.0f, 1e-2f);
}

// Play while playing carries on (a per-frame play request must not pin the first pose); Play
// after the end restarts; Stop keeps the pose; a disabled player does not advance.
TEST(AnimationPlayer, PlayStopAndDisable) {
    Testing::TestEngine t;
    auto clip = ArmClip(false);
    Rig r = BuildRig(t, clip.get());
    r.player->playAutomatically = false;
    // Automatic play was still on when BuildRig handed the scene over, so clearing the setting is
    // followed by Stop. The arm staying at {9, 9, 9} shows that no pose was written.
    r.player->Stop();
    t.Frames(2, 0.5f);
    ExpectNear(r.arm->LocalPosition(), {9, 9, 9});

    ASSERT_TRUE(r.player->Play());
    // Two frames reach 1 s only if the repeated Play leaves the clock alone; a restart in each
    // frame would hold the arm at {0.5, 1, -1.5}.
    for (int i = 0; i < 2; ++i) {
        r.player->Play();
        t.Frame(0.5f);
    }
    ExpectNear(r.arm->LocalPosition(), {1, 2, -3});

    r.player->SetEnabled(false);
    // These 1.5 s would carry the clip past its end if they counted. Once enabled again, the next
    // frame goes on from 1 s to 1.5 s.
    t.Frames(3, 0.5f);
    ExpectNear(r.arm->LocalPosition(), {1, 2, -3});
    r.player->SetEnabled(true);
    t.Frame(0.5f);
    ExpectNear(r.arm->LocalPosition(), {1.5f, 3, -4.5f});

    r.player->Stop();
    t.Frame(0.5f);
    EXPECT_FALSE(r.player->IsPlaying());
    ExpectNear(r.arm->LocalPosition(), {1.5f, 3, -4.5f});
    // Play after Stop starts from zero, so the arm lands on the 0.5 s pose; resuming from 1.5 s
    // would have given the end pose.
    r.player->Play();
    t.Frame(0.5f);
    ExpectNear(r.arm->LocalPosition(), {0.5f, 1, -1.5f});
}

TEST(AnimationPlayer, TimeScaleZeroFreezesThePose) {
    Testing::TestEngine t;
    auto clip = ArmClip(false);
    Rig r = BuildRig(t, clip.get());
    t.Frame(0.5f);
    Time::SetTimeScale(0);
    // Five seconds of unscaled time, more than the whole clip, must not move the arm. The frame
    // after the scale is restored then goes from 0.5 s to 1 s.
    t.Frames(10, 0.5f);
    ExpectNear(r.arm->LocalPosition(), {0.5f, 1, -1.5f});
    Time::SetTimeScale(1);
    t.Frame(0.5f);
    ExpectNear(r.arm->LocalPosition(), {1, 2, -3});
}

// A clip that deactivates an object whose own player comes later in the phase: that player is
// skipped this frame instead of running on a dead registration.
TEST(AnimationPlayer, SwitchingOffAnotherPlayerDuringThePhaseIsSafe) {
    Testing::TestEngine t;
    auto clip = ArmClip(false);
    auto flagClip = std::make_unique<AnimationClip>();
    flagClip->length = 1;
    AnimationTrack spin;
    // The track has no path, so it turns the object that carries the player. After one 0.5 s frame
    // of the 1 s clip the yaw is 45, the value at which it must stay.
    spin.rotation = {{0, {0, 0, 0}}, {1, {0, 90, 0}}};
    flagClip->tracks.push_back(spin);
    ASSERT_TRUE(flagClip->Build());
    Rig r = BuildRig(t, clip.get());
    Animation& flagPlayer = r.flag->AddComponent<Animation>();
    flagPlayer.clip = flagClip.get();
    flagPlayer.Play();
    t.Frames(2, 0.5f);  // the flag goes off at 1 s, before its own player runs
    EXPECT_FALSE(r.flag->ActiveSelf());
    EXPECT_NEAR(r.flag->GetTransform().LocalEulerAngles().y, 45.0f, 1e-2f);
    t.Frames(2, 0.5f);
    EXPECT_NEAR(r.flag->GetTransform().LocalEulerAngles().y, 45.0f, 1e-2f);
}

TEST(AnimationPlayer, MissingTargetIsReportedOnceAndSkipped) {
    Testing::TestEngine t;
    LogCapture log;
    auto clip = ArmClip(false);
    // Changed after Build but before the player gets the clip, and the new path is the one
    // reported, so targets are looked up from the clip when the player binds.
    clip->tracks[0].path = "Body/Leg";
    Rig r = BuildRig(t, clip.get());
    t.Frames(3, 0.5f);
    EXPECT_EQ(log.Count("no target for 'Body/Leg' (no such object below)"), 1);
    ExpectNear(r.arm->LocalPosition(), {9, 9, 9});
}

TEST(AnimationClip, BoolTrackShowsAndHidesASprite) {
    Testing::TestEngine t;
    LogCapture log;
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 1;
    AnimationBoolTrack track;
    track.path = "Sprite";
    // Drives the visibility of the sprite renderer instead of the object's active state, which is
    // why the object is still active below while its sprite is hidden.
    track.property = AnimationBoolTrack::kSpriteVisible;
    track.keys = {{0, false}, {0.5f, true}};
    clip->boolTracks = {track, track};
    clip->boolTracks[1].path = "Nib";  // no sprite renderer there
    ASSERT_TRUE(clip->Build());

    auto scene = std::make_unique<Scene>("Pencil");
    auto& pencil = scene->CreateObject("Pencil");
    auto& sprite = scene->CreateObject("Sprite", &pencil.GetTransform()).AddComponent<SpriteRenderer>();
    scene->CreateObject("Nib", &pencil.GetTransform());
    pencil.AddComponent<Animation>().clip = clip.get();
    t.engine().AdoptScene(std::move(scene));
    // Checked before a frame has run: targets are resolved while the scene is being adopted, so
    // the log capture has to exist by then.
    EXPECT_EQ(log.Count("no target for 'Nib' (no sprite renderer there)"), 1);
    t.Frame(0.25f);
    EXPECT_FALSE(sprite.Visible());
    EXPECT_TRUE(sprite.Object().ActiveSelf());
    t.Frame(0.25f);
    EXPECT_TRUE(sprite.Visible());
}
