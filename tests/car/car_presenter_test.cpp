/*
 * Tests the car presenter through its drive, contact, trigger and damage calls. Each test builds
 * its own CarFixture and calls Init before using the presenter. Contacts are handed to
 * OnContactBegin directly, so seating and hurting can be checked without waiting for physics,
 * while the drive and lake tests run real frames. Results are read from the shared log, the
 * health, and the number of tasks still running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/car_trunk.h"
#include "car_fixture.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::CarFixture;
using Quillway::Testing::Probe;
using Quillway::Testing::Target;

namespace {
// The object is the rigid body's owner when the collider has a body, otherwise the collider's own
// object. Other fields of the collision keep their defaults.
Collision ContactWith(Collider& other) {
    Collision c;
    c.collider = &other;
    c.body = other.AttachedRigidBody();
    c.object = c.body ? &c.body->Object() : &other.Object();
    return c;
}
}  // namespace

TEST(CarPresenter, FollowsThePathAndReportsItsEnd) {
    CarFixture f;
    f.Init();
    int reached = 0;
    f.presenter->LastPointReached.Subscribe(&reached, 0, [&] { ++reached; });
    f.presenter->MoveTowardsPath({{0, 0.5f, 8}, {4, 0.5f, 16}}, 8);
    // The route is 8 + 8.9 units long, about 127 frames at speed 8. The cap of 600 only ends the
    // loop if the event never comes.
    for (int i = 0; i < 600 && reached == 0; ++i) f.t.Frame();
    EXPECT_EQ(reached, 1);
    EXPECT_LE(Distance(f.car.GetTransform().Position(), {4, 0.5f, 16}), 1.2f);
}

TEST(CarPresenter, PicksUpBeforeHurtingAndHurtsEachBodyOnce) {
    CarFixture f;
    f.Init();
    auto& enemy = f.Body<Probe>("Enemy", 13, {5, 0, 0});
    auto& ally = f.Body<Probe>("Ally", 12, {-5, 0, 0});
    auto& rock = f.Body<Target>("Rock", 8, {5, 0, 5});
    f.presenter->OnContactBegin(ContactWith(*enemy.Collider()));
    f.presenter->OnContactBegin(ContactWith(*enemy.Collider()));  // again: seated already, hurt already
    f.presenter->OnContactBegin(ContactWith(*ally.Collider()));
    f.presenter->OnContactBegin(ContactWith(*rock.GetComponent<Collider>()));
    // Four contacts leave three entries. The enemy takes the last seat first and is then hurt, its
    // second contact adds nothing, and the ally is seated without being hurt.
    EXPECT_EQ(f.log, (std::vector<std::string>{"Enemy.PickUp Seat1", "Enemy.TakeDamage 2", "Ally.PickUp Seat0"}));
    EXPECT_EQ(rock.damageTaken, 0);  // not on the damage layers
}

TEST(CarPresenter, ASeatedPassengersDamageIsTakenByTheCar) {
    CarFixture f;
    f.Init();
    auto& ally = f.Body<Probe>("Ally", 12, {5, 0, 0});
    f.presenter->OnContactBegin(ContactWith(*ally.Collider()));
    ally.damaged.Raise(1);
    // One point off a starting health of 15, which is also why TakeDamage(15) is enough to kill in
    // the death test.
    EXPECT_EQ(f.presenter->Health(), 14);
    // Seated, it no longer collides with the car's own box.
    EXPECT_TRUE(Physics::IsIgnored(*ally.Collider(), *f.car.GetComponent<BoxCollider>()));
}

TEST(CarPresenter, DrowningStopsTheDriveAndKillsAfterTheWait) {
    CarFixture f;
    f.data.timeToDeathInLake = 2.0f;
    f.Init();
    auto& water = f.DeathTrigger({0, 0.5f, 6}, {10, 2, 2});
    f.DeathTrigger({0, 0.5f, 3}, {10, 2, 1}, "Puddle");  // any other name is ignored
    f.presenter->MoveTowardsPath({{0, 0.5f, 30}}, 8);
    f.t.Frames(45);  // it reaches the water after about half a second
    Vec3 stood = f.body->Position();
    f.t.Frames(30);
    // The drive has stopped: only the timer runs, the body stays dynamic and nothing moves it.
    EXPECT_GT(stood.z, 3.0f);
    // The water begins at z = 5 and the car's nose is 1 ahead of its centre, so it touches at
    // about z = 4. A stop at the puddle, which begins at 2.5, would have left the car near 1.5.
    EXPECT_LT(stood.z, 5.0f);
    EXPECT_LT(Distance(f.body->Position(), stood), 0.01f);
    ASSERT_EQ(f.Tasks(), 1);
    EXPECT_FALSE(f.body->IsKinematic());
    // Entering again restarts the full wait.
    f.presenter->OnTriggerEnter(*water.GetComponent<Collider>());
    // The wait is 2 seconds, 120 frames. About 45 had passed before the second entry, so without a
    // restart the car would die within these 110; the next 15 take the new wait past its end.
    f.t.Frames(110);
    EXPECT_TRUE(f.log.empty());
    EXPECT_FALSE(f.presenter->Dead());
    f.t.Frames(15);
    EXPECT_EQ(f.log, std::vector<std::string>{"CarDestroyed"});
    EXPECT_TRUE(f.presenter->Dead());
}

TEST(CarPresenter, ANewDriveCancelsTheDrowningTimer) {
    CarFixture f;
    f.Init();
    // Placed 20 units to the side of the route, so the timer starts only from the direct call
    // below.
    auto& water = f.DeathTrigger({20, 0.5f, 0}, {2, 2, 2});
    f.presenter->OnTriggerEnter(*water.GetComponent<Collider>());
    f.t.Frames(30);
    f.presenter->MoveTowardsPath({{0, 0.5f, 10}}, 8);
    f.t.Frames(120);
    EXPECT_FALSE(f.presenter->Dead());
    EXPECT_TRUE(f.log.empty());
}

TEST(CarPresenter, DeathLosesThePassengersThenReportsAndLaterCallsChangeNothing) {
    CarFixture f;
    f.Init();
    auto& ally = f.Body<Probe>("Ally", 12, {5, 0, 0});
    f.presenter->OnContactBegin(ContactWith(*ally.Collider()));
    f.presenter->MoveTowardsPath({{0, 0.5f, 30}}, 8);
    // Gets the drive under way, so the later count of zero tasks shows that death stopped it.
    f.t.Frames(5);
    f.log.clear();
    f.presenter->TakeDamage(15);
    EXPECT_EQ(f.log, (std::vector<std::string>{"Ally.Lose", "CarDestroyed"}));
    EXPECT_TRUE(f.vfx.ActiveSelf());
    EXPECT_TRUE(f.body->IsKinematic());
    EXPECT_FALSE(f.presenter->Enabled());
    EXPECT_EQ(f.Tasks(), 0);

    f.log.clear();
    Vec3 wreck = f.body->Position();
    f.presenter->MoveTowardsPath({{0, 0.5f, 30}}, 8);
    f.presenter->Kill();
    f.presenter->TakeDamage(3);
    f.t.Frames(10);
    EXPECT_EQ(f.Tasks(), 0);
    EXPECT_EQ(f.body->Position(), wreck);
    EXPECT_TRUE(f.log.empty());  // Died is raised again, and nothing reacts

    // The closed trunk disposes of a newcomer.
    auto& late = f.Body<Probe>("Late", 12, {-5, 0, 0});
    // Called directly, so it reaches the presenter even though death has disabled it.
    f.presenter->OnContactBegin(ContactWith(*late.Collider()));
    EXPECT_EQ(f.log, std::vector<std::string>{"Late.Utilize"});
}
