/*
 * Sets barrels off on a flat floor and reads from the damage totals of plain bodies, or from the
 * car's health, which blasts reached them and how often. A blast starts either by calling
 * TakeDamage on a barrel or by the physics bringing a body into it. Every test builds its own
 * BarrelFixture, places its bodies and steps a frame before it triggers or watches anything,
 * because the barrels turn dynamic only in their start step.
 */
#include <gtest/gtest.h>

#include <string>

#include "car/car_presenter.h"
#include "combat/barrel_presenter.h"
#include "combat/i_damageable.h"
#include "model/car/car_config_data.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::interactiveObject::BarrelPresenter;

namespace {

class Dummy : public Behaviour, public Character::IDamageable {
public:
    int damageTaken = 0;
    void TakeDamage(int damage) override { damageTaken += damage; }
    void Kill() override {}
};

// Barrels with the shipped record (damage 5, radius 3) on a floor.
struct BarrelFixture {
    // The engine is declared before the scene because members are initialised in declaration order
    // and NewScene is called on it.
    Testing::TestEngine t;
    Scene& scene = t.NewScene("Barrels");

    BarrelFixture() {
        auto& ground = scene.CreateObject("Ground");
        ground.SetLayer(7);
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {60, 1, 60};
    }
    BarrelPresenter& Barrel(const std::string& name, Vec3 position) {
        auto& o = scene.CreateObject(name);
        o.SetLayer(11);
        o.GetTransform().SetPosition(position);
        o.AddComponent<RigidBody>().isKinematic = true;  // the start step makes it dynamic
        o.AddComponent<SphereCollider>().radius = 0.5f;
        // The effect starts as an inactive child, so finding it active and without a parent later
        // can only come from the explosion.
        auto& vfx = scene.CreateObject(name + "VFX", &o.GetTransform());
        vfx.SetActive(false);
        auto& b = o.AddComponent<BarrelPresenter>();
        b.vfxRoot = &vfx;
        return b;
    }
    Dummy& Damageable(const std::string& name, Vec3 position, int layer = 13) {
        auto& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        o.AddComponent<SphereCollider>().radius = 0.5f;
        return o.AddComponent<Dummy>();
    }
};

}  // namespace

TEST(Barrel, StartsDynamicAndExplodesOnceShowingItsDetachedEffect) {
    BarrelFixture f;
    auto& barrel = f.Barrel("Barrel", {0, 0.5f, 0});
    // With colliders of radius 0.5, Near reaches in to 1.5 from the barrel and Far only to 3.5,
    // outside the blast radius of 3.
    auto& near = f.Damageable("Near", {2, 0.5f, 0});
    auto& far = f.Damageable("Far", {4, 0.5f, 0});
    // Both refs are taken before the blast because the barrel object is gone a frame later, and
    // `barrel` must not be used after that.
    Ref<SceneObject> vfx = barrel.vfxRoot;
    Ref<SceneObject> object(&barrel.Object());
    f.t.Frame();
    EXPECT_FALSE(barrel.GetComponent<RigidBody>()->IsKinematic());
    barrel.TakeDamage(1);
    barrel.Kill();  // a second hit in the same frame does nothing more
    EXPECT_EQ(near.damageTaken, 5);
    EXPECT_EQ(far.damageTaken, 0);
    f.t.Frame();
    EXPECT_FALSE(object);
    ASSERT_TRUE(vfx);
    EXPECT_TRUE(vfx->ActiveInHierarchy());
    EXPECT_EQ(vfx->GetTransform().Parent(), nullptr);
}

TEST(Barrel, TwoBarrelsGoOffInOneFrameAndAThingInBothRadiiIsHurtByEach) {
    BarrelFixture f;
    auto& a = f.Barrel("A", {0, 0.5f, 0});
    auto& b = f.Barrel("B", {2, 0.5f, 0});
    auto& between = f.Damageable("Between", {1, 0.5f, 1});
    auto& onlyB = f.Damageable("OnlyB", {4.5f, 0.5f, 0});
    f.t.Frame();
    // One call sets off both: B stands 2 from A, inside its radius. Between is about 1.41 from
    // each centre and takes 5 + 5 = 10, while OnlyB is 4.5 from A but 2.5 from B and takes 5.
    a.TakeDamage(1);
    EXPECT_EQ(a.CurrentState(), BarrelPresenter::State::Exploded);
    EXPECT_EQ(b.CurrentState(), BarrelPresenter::State::Exploded);
    EXPECT_EQ(between.damageTaken, 10);
    EXPECT_EQ(onlyB.damageTaken, 5);
    b.TakeDamage(1);
    EXPECT_EQ(between.damageTaken, 10);
}

TEST(Barrel, OnlyBodiesOnTheResponseLayersSetItOffByTouching) {
    BarrelFixture f;
    auto& barrel = f.Barrel("Barrel", {0, 0.5f, 0});
    // The centres are 0.2 apart and the radii add up to 1, so the two spheres overlap from the
    // start and only the layer can keep the barrel charged.
    auto& enemy = f.Damageable("Enemy", {-0.2f, 0.5f, 0}, 13);
    f.t.Frame();
    // An enemy body pushed into it: not a response layer.
    auto& rb = enemy.Object().AddComponent<RigidBody>();
    rb.isKinematic = true;
    f.t.Frames(5);
    EXPECT_EQ(barrel.CurrentState(), BarrelPresenter::State::Charged);
    EXPECT_EQ(enemy.damageTaken, 0);
}

TEST(Barrel, TheCarDrivingIntoItSetsItOffAndTakesTheDamageOnce) {
    BarrelFixture f;
    auto& barrel = f.Barrel("Barrel", {0, 0.5f, 6});
    auto& car = f.scene.CreateObject("Car");
    car.SetLayer(9);
    car.GetTransform().SetPosition({0, 0.5f, 0});
    car.AddComponent<RigidBody>();
    car.AddComponent<BoxCollider>().size = {1, 1, 2};
    auto& presenter = car.AddComponent<Car::CarPresenter>();
    f.t.Frame();
    Model::Car::CarConfigData data;
    presenter.Init(data);
    presenter.MoveTowardsPath({{0, 0.5f, 20}}, 6);
    Ref<SceneObject> barrelObject(&barrel.Object());
    // The car's front starts at z = 1 and the barrel's near side is at 5.5, so a gap of 4.5 has to
    // close within 180 frames. The loop ends early once the barrel object is gone.
    for (int i = 0; i < 180 && barrelObject; ++i) f.t.Frame();
    EXPECT_FALSE(barrelObject);
    EXPECT_EQ(presenter.Health(), data.health - 5);
    // The car keeps its path to z = 20 over the barrel's place, and these frames would show a
    // second helping of damage.
    f.t.Frames(30);
    EXPECT_EQ(presenter.Health(), data.health - 5);
}
