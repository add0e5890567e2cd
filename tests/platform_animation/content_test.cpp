/*
 * Loads clips, controllers and scenes from JSON through the engine's content database and checks
 * both how they play and how faults in them are reported. The valid assets are written to a
 * temporary content folder, loaded as a scene and stepped frame by frame. The broken ones go
 * through Problems, which turns the load errors into text that HasProblem searches. The last tests
 * cover the barrier controller from the default content and the registry entries for creating
 * assets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Raises the child "Arm" by 2 over one second, so its height is twice the clip time.
const char* kClip = R"({"class": "Platform.AnimationClip", "fields": {"length": 1, "tracks": [
  {"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 2, 0]}]}]}})";

// The trigger leads from Rest to Wave, and Wave goes back by itself after one full pass. At speed
// 2 the one-second clip is through in 0.5 s. No default state is given, and the test below finds
// the first one listed, Rest, to be current.
const char* kController = R"({"class": "Platform.AnimatorController", "fields": {
  "parameters": [{"name": "Wave", "type": "Trigger"}, {"name": "Tired", "type": "Bool", "default": false}],
  "states": [{"name": "Rest"}, {"name": "Wave", "clip": "animation/Wave", "speed": 2}],
  "transitions": [{"from": "Rest", "to": "Wave", "conditions": [{"parameter": "Wave"}]},
                  {"from": "Wave", "to": "Rest", "hasExitTime": true, "exitTime": 1}]}})";

// The same clip is used twice, by an animator on Waver and by a plain player on Flag. Each has its
// own child named "Arm", and the clip's path is resolved below the object that carries the
// component.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Waver", "components": [{"type": "Platform.Animator", "fields": {"controller": "animation/Waver"}}]},
  {"id": 2, "name": "Arm", "parent": 1},
  {"id": 3, "name": "Flag", "components": [{"type": "Platform.Animation", "fields": {"clip": "animation/Wave"}}]},
  {"id": 4, "name": "Arm", "parent": 3}]})";

// Returns one string for each load error, in the form "file: JSON path: message"; the loaded asset
// itself is ignored.
std::vector<std::string> Problems(Testing::TestEngine& t, const std::string& asset) {
    std::vector<LoadError> errors;
    t.engine().Content().LoadAsset(asset, errors);
    std::vector<std::string> out;
    for (auto& e : errors) out.push_back(e.ToString());
    return out;
}

// Matches part of the text, so an expected string may stop after the path or in the middle of the
// message and leave the rest of the wording free.
bool HasProblem(const std::vector<std::string>& problems, const std::string& text) {
    for (auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(AnimationContent, SceneWithAnimatorAndPlayerFromJsonAssets) {
    Testing::TempContent content;
    content.Write("animation/Wave.json", kClip);
    content.Write("animation/Waver.json", kController);
    content.Write("scenes/Wave.json", kScene);
    Testing::TestEngine t(content.Root());
    ASSERT_TRUE(t.engine().LoadSceneNow("Wave")) << t.engine().LastLoadError();
    Scene& scene = t.scene();
    Animator* animator = scene.FindObject("Waver")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Two objects are named "Arm", so each is looked up through its parent and not by name in the
    // whole scene.
    Transform* arm = scene.FindObject("Waver")->GetTransform().Find("Arm");
    Transform* flagArm = scene.FindObject("Flag")->GetTransform().Find("Arm");

    t.Frame(0.25f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Rest"));
    EXPECT_NEAR(flagArm->LocalPosition().y, 0.5f, 1e-4f);  // plays automatically
    animator->SetTrigger("Wave");
    // This frame takes the trigger and enters Wave at time zero. The next one advances it by 0.25
    // s at speed 2, giving a normalized time of 0.5 and a height of 1.
    t.Frame(0.25f);
    ASSERT_TRUE(animator->GetCurrentStateInfo(0).IsName("Wave"));
    t.Frame(0.25f);  // speed 2: half the clip
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
    EXPECT_NEAR(arm->LocalPosition().y, 1.0f, 1e-4f);
    // Another 0.5 brings the normalized time to 1, the exit time, and the state is Rest again
    // within the same frame.
    t.Frame(0.25f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Rest"));
}

// Every problem names the file and the JSON path of the faulty value, and the scene that uses a
// broken controller does not start.
TEST(AnimationContent, BrokenControllerAndClipNameFileAndPath) {
    Testing::TempContent content;
    content.Write("animation/Wave.json", kClip);
    // Several faults sit in one asset because loading must collect them all instead of stopping at
    // the first. The second "Go" gives two, a repeated name and an unknown type, and state B gives
    // two more. Conditions on "Go" are judged by the first declaration, so giving it a value is
    // reported as a trigger fault.
    content.Write("animation/Bad.json", R"({"class": "Platform.AnimatorController", "fields": {
      "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Go", "type": "Float"}],
      "states": [{"name": "A"}, {"name": "B", "loop": "forever", "speed": -1}],
      "defaultState": "C",
      "transitions": [{"from": "A", "to": "Missing", "conditions": [{"parameter": "Go"}]},
                      {"from": "Nowhere", "to": "B", "conditions": [{"parameter": "Jump"}]},
                      {"from": "*", "to": "A", "conditions": [{"parameter": "Go", "value": false}]},
                      {"from": "B", "to": "A"}]}})");
    // The second position key goes back from 0.5 to 0.2, and the scale key at 3 lies beyond the
    // length of 1.
    content.Write("animation/BadClip.json", R"({"class": "Platform.AnimationClip", "fields": {"length": 1,
      "tracks": [{"path": "Arm", "position": [{"time": 0.5, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, 1, 0]}],
                  "scale": [{"time": 3, "value": [1, 1, 1]}]}],
      "boolTracks": [{"path": "", "property": "colour", "keys": []}]}})");
    content.Write("animation/ZeroClip.json", R"({"class": "Platform.AnimationClip", "fields": {"length": 0}})");
    content.Write("scenes/Bad.json", R"({"objects": [{"id": 1, "components": [
      {"type": "Platform.Animator", "fields": {"controller": "animation/Bad"}}]}]})");
    Testing::TestEngine t(content.Root());
    LogCapture quiet;

    auto controller = Problems(t, "animation/Bad");
    for (const char* expected : {
             "animation/Bad.json: /fields/parameters/1/name: parameter 'Go' is declared twice",
             "animation/Bad.json: /fields/parameters/1/type: unknown parameter type 'Float'",
             "animation/Bad.json: /fields/states/1/loop: unknown loop mode 'forever'",
             "animation/Bad.json: /fields/states/1/speed:",
             "animation/Bad.json: /fields/defaultState: no state named 'C'",
             "animation/Bad.json: /fields/transitions/0/to: no state named 'Missing'",
             "animation/Bad.json: /fields/transitions/1/from: no state named 'Nowhere'",
             "animation/Bad.json: /fields/transitions/1/conditions/0/parameter: no parameter named 'Jump'",
             "animation/Bad.json: /fields/transitions/2/conditions/0/value: trigger 'Go'",
             "animation/Bad.json: /fields/transitions/3/conditions: a transition needs a condition or an exit time",
         })
        EXPECT_TRUE(HasProblem(controller, expected)) << expected;
    // Pins the total to the list above, so one fault must not set off further errors; the unknown
    // state "Nowhere", for example, is reported once.
    EXPECT_EQ(controller.size(), 10u);

    auto clip = Problems(t, "animation/BadClip");
    for (const char* expected : {
             "animation/BadClip.json: /fields/tracks/0/position/1/time: key times must not go backwards",
             "animation/BadClip.json: /fields/tracks/0/scale/0/time: key time 3",
             "animation/BadClip.json: /fields/boolTracks/0/property: unknown property 'colour'",
         })
        EXPECT_TRUE(HasProblem(clip, expected)) << expected;
    // A length of zero is refused at load, so such a clip does not reach a player.
    EXPECT_TRUE(HasProblem(Problems(t, "animation/ZeroClip"), "ZeroClip.json: /fields/length:"));

    EXPECT_FALSE(t.engine().LoadSceneNow("Bad"));
    // The scene's failure carries the error of the asset it refers to, down to the path inside the
    // controller, and not merely the name of the scene.
    EXPECT_NE(t.engine().LastLoadError().find("animation/Bad.json: /fields/transitions/0/to"), std::string::npos);
}

TEST(AnimationContent, ShippedBarrierOpensAndClosesItsGate) {
    Testing::TestEngine t;
    std::vector<LoadError> errors;
    // The cast gives null both when loading failed and when the asset is of another type. The
    // errors are therefore printed first, before the check for null ends the test.
    auto* controller = dynamic_cast<AnimatorController*>(t.engine().Content().LoadAsset("animation/Barrier", errors));
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(controller, nullptr);
    auto scene = std::make_unique<Scene>("Barrier");
    auto& barrier = scene->CreateObject("Barrier");
    auto& gate = scene->CreateObject("Gate", &barrier.GetTransform());
    Animator& animator = barrier.AddComponent<Animator>();
    // The controller is set before the scene is adopted, and the gate is already a child of the
    // barrier by then, so the animator can find what it has to move.
    animator.controller = controller;
    t.engine().AdoptScene(std::move(scene));

    animator.SetTrigger("Open");
    t.Frames(60);
    EXPECT_NEAR(gate.GetTransform().LocalPosition().y, -2.0f, 1e-4f);
    EXPECT_FALSE(gate.ActiveSelf());
    // The gate is inactive at this point. The animator sits on its parent, which stays active, so
    // it can still run the closing state and switch the gate on again.
    animator.SetTrigger("Close");
    t.Frames(60);
    EXPECT_NEAR(gate.GetTransform().LocalPosition().y, 0.0f, 1e-4f);
    EXPECT_TRUE(gate.ActiveSelf());
}

TEST(AnimationContent, CreationEntriesForTheAssetTool) {
    // Menu and type name have to match in the same entry, so a type listed under a different menu
    // does not count.
    auto has = [](const char* menu, const char* type) {
        for (auto& e : TypeRegistry::Get().Entries())
            if (e.menu == menu && e.typeName == type) return true;
        return false;
    };
    EXPECT_TRUE(has("Animation/AnimatorController", "Platform.AnimatorController"));
    EXPECT_TRUE(has("Animation/AnimationClip", "Platform.AnimationClip"));
}
