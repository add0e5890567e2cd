#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes that run at once out of each other's folders. The stream is
// a temporary, so the file is flushed and closed at the end of that statement, before the caller
// can load it. The returned root is the parent of "scenes", not the folder holding the file.
fs::path WriteScene(const std::string& name, const std::string& json) {
    fs::path root = fs::temp_directory_path() / ("quillway-physics-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / (name + ".json")) << json;
    return root;
}

// The heights are chosen to fit together: the ground is 1 thick and centred at -0.5, so its top is
// at 0. Water and rock stand 5 units to either side, clear of the falling barrel.
const char* kScene = R"({
  "objects": [
    {"id": 1, "name": "ground", "layer": 7, "position": [0, -0.5, 0],
     "components": [{"type": "Platform.BoxCollider", "fields": {"size": [40, 1, 40]}}]},
    {"id": 2, "name": "barrel", "layer": 11, "position": [0, 3, 0],
     "components": [
       {"type": "Platform.RigidBody", "fields": {"mass": 2.5, "isKinematic": false, "useGravity": true,
                                                  "linearDamping": 0.1, "angularDamping": 0.2, "freezeRotationY": true}},
       {"type": "Platform.CapsuleCollider", "fields": {"radius": 0.4, "height": 1.5, "direction": 1, "center": [0, 0.75, 0]}}]},
    {"id": 3, "name": "water", "position": [5, 0, 0],
     "components": [{"type": "Platform.SphereCollider", "fields": {"radius": 2, "isTrigger": true}}]},
    {"id": 4, "name": "rock", "position": [-5, 0, 0],
     "components": [{"type": "Platform.MeshCollider", "fields": {"primitive": "Cube", "convex": false}}]}
  ]
})";

}  // namespace

TEST(PhysicsContent, BodiesAndCollidersLoadFromASceneWithFieldsByName) {
    fs::path root = WriteScene("PhysicsScene", kScene);
    Testing::TestEngine t(root);
    std::vector<LoadError> errors;
    // The error list is filled by the load, so a failure prints the first entry; the empty check
    // avoids calling front() on an empty vector.
    ASSERT_TRUE(t.engine().LoadSceneNow("PhysicsScene", &errors)) << (errors.empty() ? "" : errors.front().ToString());
    Scene& scene = t.scene();
    SceneObject* barrel = scene.FindObject("barrel");
    ASSERT_NE(barrel, nullptr);
    auto* rb = barrel->GetComponent<RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 2.5f);
    EXPECT_FLOAT_EQ(rb->linearDamping, 0.1f);
    EXPECT_TRUE(rb->freezeRotationY);
    auto* capsule = barrel->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->height, 1.5f);
    EXPECT_EQ(capsule->center, Vec3(0, 0.75f, 0));
    // The collider must find the body that sits on the same object.
    EXPECT_EQ(capsule->AttachedRigidBody(), rb);
    EXPECT_TRUE(scene.FindObject("water")->GetComponent<SphereCollider>()->isTrigger);
    EXPECT_EQ(scene.FindObject("rock")->GetComponent<MeshCollider>()->primitive, "Cube");
    EXPECT_EQ(scene.FindObject("ground")->GetComponent<BoxCollider>()->size, Vec3(40, 1, 40));
    // The barrel starts 3 above the ground, so it needs time to fall and settle before its height
    // is read.
    t.Frames(180);
    // The capsule's foot (center 0.75 minus half its height) rests on the ground.
    EXPECT_NEAR(barrel->GetTransform().Position().y, 0, 0.06f);
    fs::remove_all(root);
}

TEST(PhysicsContent, AnUnknownFieldNamesTheFileAndPath) {
    fs::path root = WriteScene("BadPhysics", R"({"objects": [{"id": 1, "components": [
        {"type": "Platform.BoxCollider", "fields": {"extent": [1, 1, 1]}}]}]})");
    Testing::TestEngine t(root);
    LogCapture quiet;
    std::vector<LoadError> errors;
    EXPECT_FALSE(t.engine().LoadSceneNow("BadPhysics", &errors));
    ASSERT_EQ(errors.size(), 1u);
    // The path counts from 0, adds the object's id in brackets and ends at the unknown key itself.
    EXPECT_EQ(errors[0].path, "/objects/0 (id 1)/components/0/fields/extent");
    fs::remove_all(root);
}

// A deep chain of parents with a box on every link and a body at the root loads, starts and
// falls as one body: each link's owner is found from the links above once, not by walking the
// chain per collider, and cutting the chain half way frees the lower half at the next step.
// (Deep enough to show the owner's stamp follows a cut and a join; Bullet's one large compound
// is what makes a deeper chain slow.)
TEST(PhysicsContent, ADeepChainOfCollidersJoinsTheBodyAtItsRoot) {
    const int depth = 2000;
    const std::string box = R"({"type": "Platform.BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}})";
    std::string objects = R"({"id": 1, "name": "N0", "position": [0, 10, 0], "components": [)" + box +
                          R"(, {"type": "Platform.RigidBody", "fields": {"mass": 1}}]})";
    for (int i = 2; i <= depth; ++i)
        objects += R"(, {"id": )" + std::to_string(i) + R"(, "name": "N)" + std::to_string(i - 1) + R"(", "parent": )" +
                   std::to_string(i - 1) + R"(, "position": [0, 1, 0], "components": [)" + box +
                   (i == depth ? R"(, {"type": "Platform.SphereCollider"})" : "") + "]}";
    fs::path root = WriteScene("DeepChain", R"({"objects": [)" + objects + "]}");
    Testing::TestEngine t(root);
    std::vector<LoadError> errors;
    ASSERT_TRUE(t.engine().LoadSceneNow("DeepChain", &errors)) << (errors.empty() ? "" : errors.front().ToString());
    t.Frames(3);
    const auto& all = t.scene().Objects();
    SceneObject& base = *all.front();
    SceneObject& tip = *all.back();
    SceneObject& middle = *all[depth / 2];
    auto* body = base.GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(tip.GetComponent<BoxCollider>()->AttachedRigidBody(), body);
    EXPECT_EQ(middle.GetComponent<BoxCollider>()->AttachedRigidBody(), body);
    EXPECT_LT(base.GetTransform().Position().y, 10) << "the body did not fall";
    // The search below an object reaches the tip without recursing per level.
    EXPECT_EQ(base.GetComponentInChildren<SphereCollider>(), tip.GetComponent<SphereCollider>());
    middle.GetTransform().SetParent(nullptr);
    t.Frames(1);
    EXPECT_EQ(tip.GetComponent<BoxCollider>()->AttachedRigidBody(), nullptr);
    EXPECT_EQ(all[depth / 2 - 1]->GetComponent<BoxCollider>()->AttachedRigidBody(), body);
    middle.GetTransform().SetParent(&base.GetTransform());
    t.Frames(1);
    EXPECT_EQ(tip.GetComponent<BoxCollider>()->AttachedRigidBody(), body);
    fs::remove_all(root);
}
