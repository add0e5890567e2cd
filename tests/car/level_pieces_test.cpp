/*
 * Tests two level pieces in running scenes: an exit barrier built from its template, and a trigger
 * volume that recycles what leaves it. Both take effect over time, so frames are run between an
 * action and its check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/objects_recycler.h"
#include "level/level_exit_barrier.h"
#include "platform/content/content_database.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

class Recyclable : public Behaviour, public ObjectsRecycler::IRecyclerable {
public:
    void Recycle() override { GetScene().Destroy(Object()); }
};

// The body is kinematic, so the mover goes only where MovePosition sends it.
SceneObject& Mover(Scene& scene, const char* name, Vec3 at) {
    auto& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(at);
    auto& rb = o.AddComponent<RigidBody>();
    rb.isKinematic = true;
    o.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    return o;
}

}  // namespace

TEST(ExitBarrier, OpenLowersTheGateAndCloseRaisesItAgain) {
    Testing::TestEngine t;
    auto& scene = t.NewScene("Barrier");
    std::vector<LoadError> errors;
    const Template* tpl = t.engine().Content().LoadTemplate("templates/hazards/exit_barrier", errors);
    ASSERT_NE(tpl, nullptr);
    SceneObject* barrier = tpl->Instantiate(scene, {0, 0, 60}, Quat::Identity());
    ASSERT_NE(barrier, nullptr);
    Transform* gate = barrier->GetTransform().Find("Gate");
    ASSERT_NE(gate, nullptr);
    t.Frames(10);
    EXPECT_TRUE(gate->Owner().ActiveInHierarchy());

    barrier->GetComponent<LevelExitBarrier>()->Open();
    t.Frames(60);
    EXPECT_FALSE(gate->Owner().ActiveSelf());
    // Measured relative to the barrier, so placing it at z = 60 has no influence. The gate ends 2
    // below its closed height and is switched off there.
    EXPECT_NEAR(gate->LocalPosition().y, -2, 1e-3f);

    barrier->GetComponent<LevelExitBarrier>()->Close();
    t.Frames(60);
    EXPECT_TRUE(gate->Owner().ActiveSelf());
    EXPECT_NEAR(gate->LocalPosition().y, 0, 1e-3f);
}

TEST(ObjectsRecycler, ARecyclableLeavingTheVolumeIsRemovedAndAnythingElseIsLeftAlone) {
    Testing::TestEngine t;
    auto& scene = t.NewScene("Recycler");
    auto& volume = scene.CreateObject("ObjectsRecycler");
    volume.SetLayer(2);
    auto& box = volume.AddComponent<BoxCollider>();
    box.size = {10, 10, 10};
    box.isTrigger = true;
    volume.AddComponent<ObjectsRecycler>();
    auto& bullet = Mover(scene, "Bullet", {0, 0, 4});
    bullet.AddComponent<Recyclable>();
    auto& stone = Mover(scene, "Stone", {1, 0, 4});
    auto& stay = Mover(scene, "Stay", {-1, 0, 0});
    stay.AddComponent<Recyclable>();
    // These references turn false once their object is destroyed, which a plain C++ reference
    // could not show.
    Ref<SceneObject> b(&bullet), s(&stone), k(&stay);
    // Lets the volume register the movers while they are inside, before any of them leaves.
    t.Frames(3);
    for (int i = 0; i < 30; ++i) {
        // The volume ends at z = 5 and a mover reaches 0.1 beyond its centre, so the bullet is
        // fully out at i = 6, where z = 5.2. It is destroyed during the loop, hence the check
        // before each use. The stone takes the same path without being recyclable.
        if (b) bullet.GetComponent<RigidBody>()->MovePosition({0, 0, 4 + 0.2f * i});
        stone.GetComponent<RigidBody>()->MovePosition({1, 0, 4 + 0.2f * i});
        t.Frame();
    }
    EXPECT_FALSE(b);
    EXPECT_TRUE(s);
    EXPECT_TRUE(k);
}
