#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/boss_giant_presenter.h"
#include "character/enemy_runner_presenter.h"
#include "character/enemy_state_controller.h"
#include "character/runner_shooter_boss_fixture.h"
#include "combat/bat.h"
#include "level/boss_barrier_close_point.h"
#include "platform/animation/animator.h"
#include "platform/core/ref.h"
#include "platform/physics/box_collider.h"

using namespace Quillway;
using Platform::Ref;
using Platform::SceneObject;
using Testing::Boss;

namespace {

// The boss from the shipped template, set up and hidden as the level root does it.
Boss SpawnBoss(Testing::EnemyArena& a, Vec3 position, float yaw, const Model::Character::BossConfigData& data) {
    Boss b = a.SpawnBoss(position, yaw, data);
    b.object->SetActive(false);
    return b;
}

void Wake(Boss& b) {
    b.object->SetActive(true);
    b.presenter->UnpauseAI();
}

}  // namespace

TEST(BossGiant, WokenItTurnsRunsAndClubsTheStandingCarWhichIsDestroyed) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.giantBoss;  // sight 25, run 15, attack 5
    a.carTransform().SetPosition({0, 0.05f, 0});
    Boss b = SpawnBoss(a, {4, 0.05f, 14}, 0, data);  // facing away from the car
    int died = 0;
    b.presenter->Died.Subscribe(&died, 0, [&died] { ++died; });

    a.Frames(60);  // hidden and paused
    EXPECT_EQ(b.object->GetTransform().Position(), Vec3(4, 0.05f, 14));
    EXPECT_EQ(a.carDestroyed, 0);

    Wake(b);
    std::vector<std::string> seen;
    ASSERT_TRUE(a.StepUntil(
        [&] {
            Testing::Track(seen, *b.controller);
            return a.carPresenter().Dead();
        },
        12))
        << "the club never reached the car";
    EXPECT_EQ(seen, (std::vector<std::string>{"BossIdle", "BossAlign", "BossRun", "BossAttack"}));
    EXPECT_EQ(a.carDestroyed, 1);
    EXPECT_TRUE(b.object->GetComponent<Platform::Animator>()->GetBool("Attack"));
    Vec3 toCar = (a.carTransform().Position() - b.object->GetTransform().Position()).Normalized();
    EXPECT_GT(Dot(b.object->GetTransform().Forward(), toCar), 0.95f);
    // It stopped at its reach, measured from its eyes.
    auto& eyes = *b.controller->Eyes.Get();
    EXPECT_LE(Distance(eyes.Position(), a.carTransform().Position()), data.attackRadius);
    EXPECT_GT(Distance(eyes.Position(), a.carTransform().Position()), data.attackRadius - 0.2f);
    EXPECT_EQ(died, 0);
}

TEST(BossGiant, BodyHurtsTheCarOnceAndTheClubSparesEnemies) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.giantBoss;
    // The eyes are never at distance 0 from the car here, so no range is met and the state machine
    // does not move the boss between the placements below.
    data.detectingRadius = data.runToCarRadius = data.attackRadius = 0;  // it stands still
    Boss b = SpawnBoss(a, {0, 0.05f, 10}, 180, data);
    Wake(b);
    SceneObject& runner = a.Spawn("templates/characters/runner", {0, 0.05f, 30});
    runner.GetComponent<Character::EnemyRunnerPresenter>()->Init(a.characters.enemy.runner, &a.carTransform());
    a.Frames(2);

    // Places an object and steps five frames, so that physics can report the overlap before the
    // test goes on.
    auto put = [&](Platform::Transform& t, Vec3 p) {
        t.SetPosition(p);
        a.Frames(5);
    };
    // Moving the car away to z -10 ends the contact, so each pass is a fresh touch. The health
    // must still drop by a single data.damage.
    for (int i = 0; i < 3; ++i) {  // the car's flank against the giant's belly, three times
        put(a.carTransform(), {0, 0.05f, 8.2f});
        put(a.carTransform(), {0, 0.05f, -10});
    }
    EXPECT_EQ(a.carPresenter().Health(), a.carData.health - data.damage);
    EXPECT_FALSE(a.carPresenter().Dead());

    // A runner under the club, then the car: the club passes over the one and kills the other.
    Platform::Transform& bat = b.presenter->bat->GetTransform();
    // A point 4 along the club's own z axis, turned into world space, so the placement follows
    // whatever pose the club is in.
    Vec3 underClub = bat.TransformPoint({0, 0, 4});
    put(runner.GetTransform(), {underClub.x, underClub.y - 0.9f, underClub.z});
    EXPECT_FALSE(runner.IsDestroyed());
    put(runner.GetTransform(), {0, 0.05f, 30});
    put(a.carTransform(), {underClub.x, underClub.y - 0.6f, underClub.z});
    EXPECT_TRUE(a.carPresenter().Dead());
}

TEST(BossGiant, DeathLeavesADecalAndAnEffectThenRaisesDied) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.giantBoss;
    Boss b = SpawnBoss(a, {0, 0.05f, 40}, 180, data);
    Wake(b);
    std::vector<int> seenAtDied;
    b.presenter->Died.Subscribe(&seenAtDied, 0, [&] {
        // Counted inside the handler, not after it: the decal and the effect must already exist
        // when Died is raised.
        seenAtDied = {a.CountNamed("Decal"), a.CountNamed("DeathBurst_boss")};
    });
    Ref<SceneObject> ref(b.object);
    // Leaves exactly 1 health, the last value at which no death may be reported. The next blow of
    // 1 brings it to 0.
    b.presenter->TakeDamage(data.health - 1);
    EXPECT_TRUE(seenAtDied.empty());
    b.presenter->TakeDamage(1);
    EXPECT_EQ(seenAtDied, (std::vector<int>{1, 1}));
    b.presenter->TakeDamage(1);  // a second bullet in the same frame: no second death
    EXPECT_EQ(a.CountNamed("Decal"), 1);
    a.Frames(1);
    EXPECT_FALSE(ref);
}

TEST(BossGiant, OnlyTheBossEnteringTheClosePointRaisesBossEntered) {
    Testing::EnemyArena a;
    SceneObject& point = a.Spawn("templates/characters/boss_barrier_close_point", {0, 0, 20});
    auto* close = point.GetComponent<BossBarrierClosePoint>();
    int entered = 0;
    close->BossEntered.Subscribe(&entered, 0, [&entered] { ++entered; });

    // Both enemies start 20 to the side of the close point, so that being moved onto it is a real
    // entry.
    SceneObject& runner = a.Spawn("templates/characters/runner", {20, 0.05f, 20});
    SceneObject& shooter = a.Spawn("templates/characters/shooter", {-20, 0.05f, 20});
    a.Frames(2);
    // The runner, the shooter and the car are each carried in and back out in turn, so one does
    // not stand in the point while the next is tried.
    for (auto* t : {&runner.GetTransform(), &shooter.GetTransform(), &a.carTransform()}) {
        Vec3 was = t->Position();
        t->SetPosition({0, 0.05f, 20});
        a.Frames(3);
        t->SetPosition(was);
        a.Frames(3);
    }
    EXPECT_EQ(entered, 0);

    auto data = a.characters.enemy.giantBoss;
    // With zero ranges the boss does not walk in by itself, so each entry counted comes from a
    // placement below.
    data.detectingRadius = data.runToCarRadius = data.attackRadius = 0;
    Boss b = SpawnBoss(a, {0, 0.05f, 30}, 180, data);
    Wake(b);
    a.Frames(2);
    EXPECT_EQ(entered, 0);
    b.object->GetTransform().SetPosition({0, 0.05f, 20});  // the giant walks in
    a.Frames(3);
    EXPECT_EQ(entered, 1);
    b.object->GetTransform().SetPosition({0, 0.05f, 30});
    a.Frames(3);
    b.object->GetTransform().SetPosition({0, 0.05f, 20});  // and again: no once-only guard
    a.Frames(3);
    EXPECT_EQ(entered, 2);
}
