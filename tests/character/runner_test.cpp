#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/enemy_runner_presenter.h"
#include "character/enemy_state_controller.h"
#include "character/runner_shooter_boss_fixture.h"
#include "combat/i_damageable.h"
#include "platform/animation/animator.h"
#include "platform/core/ref.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"

using namespace Quillway;
using Platform::Ref;
using Platform::SceneObject;
using Testing::Runner;
using Testing::StateOf;
using Testing::Track;

TEST(EnemyRunner, WaitsPausedThenTurnsRunsAndRamsTheCarOnceAndIsKnockedOnce) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.runner;
    data.health = 10;                              // survives the car's knocks, so that it can ram again
    Runner r = a.SpawnRunner({6, 0, 8}, 0, data);  // facing away from the car, 10 away

    a.Frames(30);  // paused: it neither moves nor turns
    EXPECT_EQ(r.object->GetTransform().Position(), Vec3(6, 0, 8));
    EXPECT_EQ(StateOf(*r.controller), "RunnerIdle");

    r.presenter->UnpauseAI();
    std::vector<std::string> seen;
    ASSERT_TRUE(a.StepUntil(
        [&] {
            Track(seen, *r.controller);
            return a.carPresenter().Health() < a.carData.health;
        },
        8));
    EXPECT_EQ(seen, (std::vector<std::string>{"RunnerIdle", "RunnerAlign", "RunnerRun"}));
    EXPECT_EQ(a.carPresenter().Health(), a.carData.health - data.damage);
    EXPECT_EQ(r.presenter->GetHealthSystem()->Health(), data.health - a.carData.knockDamage);
    auto* animator = r.object->GetComponent<Platform::Animator>();
    EXPECT_TRUE(animator->GetBool("Run"));
    EXPECT_FALSE(animator->GetBool("Idle"));
    // It faces the car it ran at.
    Vec3 toCar = (a.carTransform().Position() - r.object->GetTransform().Position()).Normalized();
    EXPECT_GT(Dot(r.object->GetTransform().Forward(), toCar), 0.9f);

    // The car backs off twice; the runner chases and touches it again each time.
    for (float z : {-7.0f, 6.0f}) {
        a.carTransform().SetPosition({0, 0, z});
        a.Frames(2);  // apart
        Vec3 carAt = a.carTransform().Position();
        ASSERT_TRUE(a.StepUntil([&] { return Distance(r.object->GetTransform().Position(), carAt) < 1.0f; }, 8));
        a.Frames(10);
    }
    EXPECT_EQ(a.carPresenter().Health(), a.carData.health - data.damage);
    EXPECT_EQ(r.presenter->GetHealthSystem()->Health(), data.health - a.carData.knockDamage);
}

TEST(EnemyRunner, RunsOnlyWithinRunRangeAndStopsWhenTheCarLeavesIt) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.runner;  // sight 25, run 15
    a.carTransform().SetPosition({0, 0, -20});
    Runner r = a.SpawnRunner({0, 0, 0}, 90, data);
    r.presenter->UnpauseAI();
    a.Frames(60);
    EXPECT_EQ(StateOf(*r.controller), "RunnerAlign");
    EXPECT_EQ(r.object->GetTransform().Position(), Vec3(0, 0, 0));  // turning in place
    EXPECT_NEAR(r.object->GetTransform().EulerAngles().y, 180, 5);

    a.carTransform().SetPosition({0, 0, -14});
    a.Frames(30);
    EXPECT_EQ(StateOf(*r.controller), "RunnerRun");
    float z = r.object->GetTransform().Position().z;
    EXPECT_NEAR(z, -3.0f * 29 / 60, 0.1f);  // movementSpeedMax 3, from the frame after the switch

    a.carTransform().SetPosition({0, 0, -40});
    a.Frames(2);
    EXPECT_EQ(StateOf(*r.controller), "RunnerIdle");  // out of sight altogether
    EXPECT_FLOAT_EQ(r.object->GetTransform().Position().z, z - 3.0f / 60);
    auto* animator = r.object->GetComponent<Platform::Animator>();
    EXPECT_TRUE(animator->GetBool("Idle"));
    EXPECT_FALSE(animator->GetBool("Run"));
}

TEST(EnemyRunner, HeightFollowsTheCarOrigin) {
    Testing::EnemyArena a;
    a.carTransform().SetPosition({0, 2, -10});
    Runner r = a.SpawnRunner({0, 0, 0}, 180, a.characters.enemy.runner);
    r.presenter->UnpauseAI();
    a.Frames(60);
    float y = r.object->GetTransform().Position().y;
    EXPECT_GT(y, 0.3f);
    EXPECT_LT(y, 2.0f);
}

// Contacts handed to the presenter as the physics reports them.
TEST(EnemyRunner, ContactHurtsOnlyUnfriendlyDamageablesAndWastesNothingOnOthers) {
    struct Target : Platform::Behaviour, Character::IDamageable {
        int hits = 0;
        void TakeDamage(int) override { ++hits; }
        void Kill() override {}
    };
    Testing::EnemyArena a;
    Runner r = a.SpawnRunner({10, 0, 10}, 0, a.characters.enemy.runner);
    auto body = [&](const std::string& name, int layer, bool damageable) -> std::pair<SceneObject*, Target*> {
        SceneObject& o = a.scene().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition({-20, 0, 0});
        o.AddComponent<Platform::BoxCollider>();
        return {&o, damageable ? &o.AddComponent<Target>() : nullptr};
    };
    auto touch = [&](SceneObject* o) {
        Platform::Collision c;
        c.collider = o->GetComponent<Platform::Collider>();
        c.object = o;
        r.presenter->OnContactBegin(c);
    };
    auto [enemy, enemyTarget] = body("OtherEnemy", 13, true);
    auto [ground, none] = body("Rock", 7, false);
    auto [ally, allyTarget] = body("WaitingAlly", 12, true);
    touch(enemy);
    touch(ground);
    touch(ally);
    touch(ally);
    touch(enemy);
    EXPECT_EQ(enemyTarget->hits, 0);
    EXPECT_EQ(allyTarget->hits, 1);
    EXPECT_EQ(none, nullptr);
    touch(&a.car());  // the ground took nothing from the car's share
    EXPECT_EQ(a.carPresenter().Health(), a.carData.health - 1);
}

TEST(EnemyRunner, DiesAtTheCarWithADecalAndAnEffectAndUtilizeLeavesNeither) {
    Testing::EnemyArena a;
    a.carTransform().SetPosition({0, 0.05f, 0});  // the runner ends at the car's height, just above the ground
    Runner r = a.SpawnRunner({0, 0.05f, 5}, 180, a.characters.enemy.runner);  // health 1
    Ref<SceneObject> ref(r.object);
    r.presenter->UnpauseAI();
    ASSERT_TRUE(a.StepUntil([&] { return !ref; }, 6));
    EXPECT_EQ(a.CountNamed("Decal"), 1);
    EXPECT_EQ(a.CountNamed("DeathBurst_runner"), 1);

    Runner quiet = a.SpawnRunner({20, 0, 20}, 0, a.characters.enemy.runner);
    Ref<SceneObject> quietRef(quiet.object);
    quiet.presenter->Utilize();
    quiet.presenter->Kill();  // too late to die: it is on its way out
    a.Frames(1);
    EXPECT_FALSE(quietRef);
    EXPECT_EQ(a.CountNamed("Decal"), 1);
    EXPECT_EQ(a.CountNamed("DeathBurst_runner"), 1);
}
