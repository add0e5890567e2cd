#include <gtest/gtest.h>

#include <string>

#include "character/enemy_shooter_presenter.h"
#include "character/enemy_state_controller.h"
#include "character/runner_shooter_boss_fixture.h"
#include "character/shooting_system.h"
#include "combat/bullet.h"

using namespace Quillway;
using Platform::SceneObject;
using Testing::Shooter;
using Testing::StateOf;

TEST(EnemyShooter, FiresOnlyWhileTheCarIsInShootRangeAndItsBulletsHurtTheCar) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.shooter;  // sight 25, shoot 12, one shot each 1.5 to 2.5 s
    a.carTransform().SetPosition({0, 0.05f, 0});
    Shooter s = a.SpawnShooter({3, 0.05f, 18}, 90, data);  // 18 away, looking aside
    s.presenter->UnpauseAI();

    a.Frames(4 * 60);  // in sight only: it turns to the car and holds its fire
    EXPECT_EQ(StateOf(*s.controller), "ShooterAlign");
    EXPECT_EQ(a.Count<Character::Bullet>(), 0);
    EXPECT_FALSE(s.presenter->GetShootingSystem()->ShootingAllowed());
    Vec3 toCar = (a.carTransform().Position() - s.object->GetTransform().Position()).Normalized();
    EXPECT_GT(Dot(s.object->GetTransform().Forward(), toCar), 0.99f);
    EXPECT_EQ(s.object->GetTransform().Position(), Vec3(3, 0.05f, 18));  // it never moves

    a.carTransform().SetPosition({2, 0.05f, 8});  // 10 away: in shoot range
    a.Frames(2);
    EXPECT_EQ(StateOf(*s.controller), "ShooterShoot");
    EXPECT_TRUE(s.presenter->GetShootingSystem()->ShootingAllowed());
    // The first shot comes at once (the interval has long passed), the next ones each interval.
    ASSERT_TRUE(a.StepUntil([&] { return a.carPresenter().Health() <= a.carData.health - 2; }, 8));
    EXPECT_EQ(s.object->GetTransform().Position(), Vec3(3, 0.05f, 18));

    a.carTransform().SetPosition({2, 0.05f, -10});  // 28 away: out of range and out of sight
    a.Frames(2);
    EXPECT_FALSE(s.presenter->GetShootingSystem()->ShootingAllowed());
    int inFlight = a.Count<Character::Bullet>();
    for (int i = 0; i < 5 * 60; ++i) {
        a.Frames(1);
        int now = a.Count<Character::Bullet>();
        ASSERT_LE(now, inFlight) << "a shot after the car left the shoot range";
        inFlight = now;
    }
}

TEST(EnemyShooter, BulletsPassOtherEnemiesAndShootersDrawTheirOwnIntervals) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.shooter;
    data.randomFireRate = {0.5f, 3.0f};
    Shooter first = a.SpawnShooter({10, 0.05f, 10}, 0, data);
    Shooter second = a.SpawnShooter({-10, 0.05f, 10}, 0, data);
    float f1 = first.presenter->GetShootingSystem()->FireRate();
    float f2 = second.presenter->GetShootingSystem()->FireRate();
    EXPECT_GE(f1, 0.5f);
    EXPECT_LE(f1, 3.0f);
    EXPECT_GE(f2, 0.5f);
    EXPECT_LE(f2, 3.0f);
    EXPECT_NE(f1, f2);

    // A runner stands between a shooter and the car: the bullets fly through it and reach the car.
    a.carTransform().SetPosition({10, 0.05f, 0});
    SceneObject& runner = a.Spawn("templates/characters/runner", {10, 0.05f, 5});
    first.presenter->UnpauseAI();
    ASSERT_TRUE(a.StepUntil([&] { return a.carPresenter().Health() < a.carData.health; }, 6));
    EXPECT_FALSE(runner.IsDestroyed());
}

TEST(EnemyShooter, PausingTheAiDoesNotStopAShooterAllowedToShoot) {
    Testing::EnemyArena a;
    auto data = a.characters.enemy.shooter;
    data.randomFireRate = {0.2f, 0.2f};
    a.carTransform().SetPosition({0, 0.05f, 0});
    Shooter s = a.SpawnShooter({0, 0.05f, 8}, 180, data);
    s.presenter->UnpauseAI();
    a.Frames(3);
    ASSERT_EQ(StateOf(*s.controller), "ShooterShoot");
    s.presenter->PauseAI();
    int before = a.carPresenter().Health();
    a.Frames(3 * 60);
    EXPECT_LT(a.carPresenter().Health(), before);
    EXPECT_EQ(StateOf(*s.controller), "ShooterShoot");
}
