/*
 * Checks how weapons pace their shots and land their hits. A ShootingSystem decides on which
 * update calls to fire; the Gun then spawns a Bullet from its template at the barrel point and
 * hands it damage, friendly layers and top speed. On contact the Bullet passes a friendly body,
 * hurts a target or just vanishes. The Bat is given contacts directly and is also swung through a
 * physical scene. The last tests fire the shipped gun among trigger volumes and a recycler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "character/shooting_system.h"
#include "combat/bat.h"
#include "combat/bullet.h"
#include "combat/gun.h"
#include "combat_fixture.h"
#include "core/objects_recycler.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Character;
using namespace Quillway::Platform;
using namespace QuillwayTest;

namespace {

constexpr int kGround = 7, kPlayerCar = 9, kAlly = 12, kEnemy = 13, kInteractive = 11;
constexpr float kFrame = 1.0f / 60.0f;

// The owner's per-frame step: the presenters advance their shooting system with the frame time.
class Shooter : public Behaviour {
public:
    // Has to be assigned before the first frame, as Update uses it without a null check.
    std::unique_ptr<ShootingSystem> shooting;
    void Update() override { shooting->UpdateLocal(Time::DeltaTime()); }
};

struct Armed {
    Gun* gun;
    Shooter* shooter;
    CountingShooterAnimation* animation;
};

// A gun at `muzzle` pointing along `yaw`, firing the given template.
Gun& MakeGun(Scene& scene, const Template& bullet, Vec3 muzzle, float yaw = 0) {
    // The barrel is a child of the gun object, so the muzzle moves with the gun. The gun is given
    // the template's address, so the caller keeps the template alive while the gun can fire.
    SceneObject& o = scene.CreateObject("Gun");
    SceneObject& barrel = scene.CreateObject("Barrel", &o.GetTransform());
    barrel.GetTransform().SetPosition(muzzle);
    barrel.GetTransform().SetRotation(Quat::Euler(0, yaw, 0));
    auto& gun = o.AddComponent<Gun>();
    gun.bullet = &bullet;
    gun.barrelPoint = &barrel.GetTransform();
    return gun;
}

std::vector<Bullet*> Bullets(Scene& scene) { return scene.FindAll<Bullet>(); }

// A contact with a static collider on `o`.
Collision ContactWith(SceneObject& o) {
    Collision c;
    c.collider = o.GetComponent<BoxCollider>();
    c.object = &o;
    return c;
}

}  // namespace

// --- pacing -------------------------------------------------------------------------------

struct PacingCase {
    const char* name;
    float fireRate;
    // A run of equal update calls with the permission held at one value. Call indices run on
    // across steps, so twelve calls in the first step make 12 the first index of the second.
    struct Step {
        bool allowed;
        float dt;
        int calls;
    };
    std::vector<Step> steps;
    std::vector<int> shotsAtCall;  // 0-based indices of the calls that fired
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, ShotsFallOnTheExpectedCalls) {
    const PacingCase& c = GetParam();
    CountingShooterAnimation animation;
    // With a null weapon the animation's counter is the only trace of a shot, so the loop compares
    // it before and after each call.
    ShootingSystem shooting(&animation, nullptr, c.fireRate);
    std::vector<int> fired;
    int call = 0;
    for (auto& s : c.steps) {
        shooting.CanShoot(s.allowed);
        for (int i = 0; i < s.calls; ++i, ++call) {
            int before = animation.shots;
            shooting.UpdateLocal(s.dt);
            if (animation.shots != before) fired.push_back(call);
        }
    }
    EXPECT_EQ(fired, c.shotsAtCall);
}

// fireRate is the seconds between shots, not shots per second, and waiting counts even while
// shooting is not allowed. With a rate of 1 and 0.3 s frames the sums are 0.3, 0.6, 0.9 and 1.2,
// so index 3 fires; starting again from zero, index 7 is next, whereas carrying the extra 0.2 s
// over would fire at 6. With a rate of 0.5 and 0.25 s frames index 1 fires at exactly 0.5, so
// reaching the interval is enough.
INSTANTIATE_TEST_SUITE_P(
    ShootingSystem, Pacing,
    testing::Values(PacingCase{"RateZeroFiresEveryCall", 0, {{true, 0.016f, 4}}, {0, 1, 2, 3}},
                    PacingCase{"NothingWhileNotAllowed", 0.5f, {{false, 0.25f, 20}}, {}},
                    // 3 s off, then allowed: the first shot comes at once, then one per second.
                    PacingCase{"FirstShotAtOnceAfterAPause", 1, {{false, 0.25f, 12}, {true, 0.25f, 9}}, {12, 16, 20}},
                    // 0.3 s frames: the interval rounds up to 1.2 s; the excess is dropped, not carried.
                    PacingCase{"IntervalRoundsUpToWholeFrames", 1, {{true, 0.3f, 9}}, {3, 7}},
                    PacingCase{"TurningOffStopsAtOnce", 0.5f, {{true, 0.25f, 2}, {false, 0.25f, 4}}, {1}}),
    [](const testing::TestParamInfo<PacingCase>& i) { return i.param.name; });

TEST(ShootingSystem, FiresOnGameTimeAndNotAtTimeScaleZero) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0));
    Gun& gun = MakeGun(scene, *bullet, {0, 1, 0});
    gun.Init(1, std::vector<int>{kAlly}, 25);
    CountingShooterAnimation animation;
    auto& shooter = scene.CreateObject("Owner").AddComponent<Shooter>();
    shooter.shooting = std::make_unique<ShootingSystem>(&animation, &gun, 0.5f);
    shooter.shooting->CanShoot(true);

    Time::SetTimeScale(0);
    t.Frames(120);
    EXPECT_EQ(animation.shots, 0);
    EXPECT_TRUE(Bullets(scene).empty());

    Time::SetTimeScale(1);
    // The shots fall near 0.5 s and 1.0 s. The few frames beyond a second absorb rounding in the
    // summed frame times, and a third shot at 1.5 s is still far off.
    t.Frames(65);  // just over one second of game time at 0.5 s intervals
    EXPECT_EQ(animation.shots, 2);
    EXPECT_EQ(Bullets(scene).size(), 2u);
}

// --- gun ----------------------------------------------------------------------------------

TEST(Gun, BulletLeavesTheMuzzleWithTheGunsSettingsAndMaskBitsOnlyAdd) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0));
    Gun& gun = MakeGun(scene, *bullet, {1, 2, 3}, 90);
    gun.Init(4, std::vector<int>{kPlayerCar, kAlly}, 12.5f);
    EXPECT_EQ(gun.FriendlyMask(), LayerBits(0x1200));
    // A second Init adds to the mask and does not replace it. Layers 9 and 12 gave 0x200 + 0x1000
    // = 0x1200; layer 45 wraps to 13, whose bit 0x2000 makes that 0x3200.
    gun.Init(4, std::vector<int>{kEnemy + 32}, 12.5f);  // n AND 31
    EXPECT_EQ(gun.FriendlyMask(), LayerBits(0x3200));
    gun.Shoot();
    auto bullets = Bullets(scene);
    ASSERT_EQ(bullets.size(), 1u);
    Bullet& b = *bullets[0];
    EXPECT_EQ(b.DamageAmount(), 4);
    EXPECT_EQ(b.FriendlyMask(), LayerBits(0x3200));
    EXPECT_FLOAT_EQ(b.SpeedMax(), 12.5f);
    EXPECT_TRUE(b.GetTransform().Position() == Vec3(1, 2, 3));
    EXPECT_LT(Quat::Angle(b.GetTransform().Rotation(), Quat::Euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(b.GetTransform().Parent(), nullptr);  // a bullet does not follow the gun
    IShootable& shootable = gun;
    IWeapon& weapon = gun;
    EXPECT_EQ(&weapon.WeaponObject(), &gun.Object());
    EXPECT_EQ(&shootable.WeaponObject(), &gun.Object());
}

// --- bullet -------------------------------------------------------------------------------

TEST(Bullet, FliesAlongItsForwardAndSinksAtItsOwnRate) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0.5f));
    Gun& gun = MakeGun(scene, *bullet, {0, 5, 0}, 90);
    gun.Init(1, std::vector<int>{}, 10);
    gun.Shoot();
    Bullet& b = *Bullets(scene).at(0);
    t.Frames(30, kFrame);  // 0.5 s
    Vec3 p = b.GetTransform().Position();
    // The yaw of 90 degrees turns forward from +z to +x, and 10 units a second for 0.5 s gives 5.
    // The drop is steady and does not accelerate: 0.5 units a second for 0.5 s takes the height
    // from 5 to 4.75.
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p.y, 4.75f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    Time::SetTimeScale(0);
    t.Frames(30, kFrame);
    EXPECT_TRUE(b.GetTransform().Position() == p);
}

// The boxes stand in a row on the bullet's path, so it has to fly through the ally and the car,
// whose layers are in the mask, and spend itself on the runner. At 25 units a second the 60 frames
// would carry it past the barrel at z 16, so an unhurt barrel shows that the bullet was stopped
// and did not just run out of time.
TEST(Bullet, PassesFriendlyBodiesHurtsTheFirstOtherDamageableAndVanishes) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto& ally = MakeBox(scene, "Ally", kAlly, {0, 1, 4}, {1, 1, 1}, "kinematic").AddComponent<Target>();
    auto& car = MakeBox(scene, "Car", kPlayerCar, {0, 1, 8}, {1, 1, 1}, "dynamic").AddComponent<Target>();
    auto& runner = MakeBox(scene, "Runner", kEnemy, {0, 1, 12}, {1, 1, 1}, "kinematic").AddComponent<Target>();
    auto& barrel = MakeBox(scene, "Barrel", kInteractive, {0, 1, 16}, {1, 1, 1}).AddComponent<Target>();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0));
    Gun& gun = MakeGun(scene, *bullet, {0, 1, 0});
    gun.Init(3, std::vector<int>{kPlayerCar, kAlly}, 25);
    gun.Shoot();
    // Ref turns false once its object is gone, so it can be tested after the frames, where a plain
    // pointer would dangle.
    Ref<Bullet> b(Bullets(scene).at(0));
    t.Frames(60, kFrame);
    EXPECT_FALSE(b);
    EXPECT_EQ(ally.hits, 0);
    EXPECT_EQ(car.hits, 0);
    EXPECT_EQ(runner.hits, 1);
    EXPECT_EQ(runner.damage, 3);
    EXPECT_EQ(barrel.hits, 0);  // behind the runner
}

// The ground's top face is at y 0: centre -0.5 plus half its height of 1. Sinking from y 1 at 2
// units a second, the bullet lands near z 5, well short of the runner's near face at 14.5.
TEST(Bullet, StopsAtTheGroundWithoutHurtingAnything) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    MakeBox(scene, "Ground", kGround, {0, -0.5f, 0}, {40, 1, 40});
    auto& runner = MakeBox(scene, "Runner", kEnemy, {0, 1, 15}, {1, 2, 1}, "kinematic").AddComponent<Target>();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(2));  // reaches the ground after ~0.5 s
    Gun& gun = MakeGun(scene, *bullet, {0, 1, 0});
    gun.Init(1, std::vector<int>{kAlly}, 10);
    gun.Shoot();
    Ref<Bullet> b(Bullets(scene).at(0));
    t.Frames(120, kFrame);
    EXPECT_FALSE(b);
    EXPECT_EQ(runner.hits, 0);
}

TEST(Bullet, EveryBulletThatHitsDealsItsDamage) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto& runner = MakeBox(scene, "Runner", kEnemy, {0, 1, 6}, {1, 2, 1}, "kinematic").AddComponent<Target>();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0));
    Gun& gun = MakeGun(scene, *bullet, {0, 1, 0});
    gun.Init(2, std::vector<int>{kAlly}, 25);
    gun.Shoot();
    // Moves the first bullet 3 x 25 / 60 = 1.25 units, so it is still on its way when the second
    // leaves. The total damage of 2 + 2 = 4 shows that one bullet's hit does not use up the next
    // one's.
    t.Frames(3, kFrame);
    gun.Shoot();
    t.Frames(60, kFrame);
    EXPECT_EQ(runner.hits, 2);
    EXPECT_EQ(runner.damage, 4);
    EXPECT_TRUE(Bullets(scene).empty());
}

// The contacts are delivered by hand with no frame between them, so the bullet has to know by
// itself that it is spent and cannot count on being removed first. Only the sum is checked, as
// either target may be the one hit.
TEST(Bullet, OneBulletHurtsOneTargetEvenWhenTwoContactsBeginTogether) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto& a = MakeBox(scene, "A", kEnemy, {0, 0, 0}, {1, 1, 1}).AddComponent<Target>();
    auto& b = MakeBox(scene, "B", kEnemy, {0, 0, 0}, {1, 1, 1}).AddComponent<Target>();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0));
    SceneObject* copy = scene.Instantiate(*bullet, {0, 5, 0}, Quat::Identity());
    auto& shot = *copy->GetComponent<Bullet>();
    shot.Init(1, LayerBits(), 25);
    shot.OnContactBegin(ContactWith(a.Object()));
    shot.OnContactBegin(ContactWith(b.Object()));
    EXPECT_EQ(a.hits + b.hits, 1);
}

TEST(Bullet, RecycleRemovesIt) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto bullet = MakeTemplate("test/bullet", BulletObjects(0));
    Ref<SceneObject> copy(scene.Instantiate(*bullet, {}, Quat::Identity()));
    copy->GetComponent<Bullet>()->Recycle();
    t.Frame();
    EXPECT_FALSE(copy);
}

// --- bat ----------------------------------------------------------------------------------

struct BatCase {
    const char* name;
    int bodyLayer;  // the other party's object (its body's)
    bool damageable;
    // Counts both contacts of the test, so 2 means one kill for each touch and 0 a spared layer. A
    // row that is not damageable has no target to ask and only needs both contacts to be handled
    // quietly.
    int kills;
};

void PrintTo(const BatCase& c, std::ostream* os) { *os << c.name; }

class BatContacts : public testing::TestWithParam<BatCase> {};

TEST_P(BatContacts, KillsWhatItTouchesExceptEnemies) {
    const BatCase& c = GetParam();
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto& bat = scene.CreateObject("Bat").AddComponent<Bat>();
    bat.Init(7);
    SceneObject& other = MakeBox(scene, "Other", c.bodyLayer, {}, {1, 1, 1}, "kinematic");
    Target* target = c.damageable ? &other.AddComponent<Target>() : nullptr;
    Collision contact = ContactWith(other);
    bat.OnContactBegin(contact);
    bat.OnContactBegin(contact);  // no memory: every contact kills again
    if (target) {
        EXPECT_EQ(target->kills, c.kills);
        EXPECT_EQ(target->hits, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bat, BatContacts,
                         testing::Values(BatCase{"CarIsKilled", kPlayerCar, true, 2},
                                         BatCase{"AllyIsKilled", kAlly, true, 2},
                                         BatCase{"BarrelIsSetOff", kInteractive, true, 2},
                                         BatCase{"EnemyIsSpared", kEnemy, true, 0},
                                         BatCase{"GroundIsNothing", kGround, false, 0}),
                         [](const testing::TestParamInfo<BatCase>& i) { return i.param.name; });

TEST(Bat, PhysicalSwingKillsTheCarAndSparesARunner) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto& car = MakeBox(scene, "Car", kPlayerCar, {0, 0, 3}, {1, 1, 1}, "dynamic").AddComponent<Target>();
    auto& runner = MakeBox(scene, "Runner", kEnemy, {0, 0, -3}, {1, 1, 1}, "kinematic").AddComponent<Target>();
    SceneObject& club = MakeBox(scene, "Club", kEnemy, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, "kinematic");
    club.AddComponent<Bat>();
    t.Frame();
    // Moves the club 0.1 units a frame towards the car, whose near face is at z 2.5. With a half
    // size of 0.25 the club touches it from about 2.25, well before the sweep ends at 2.9.
    for (int i = 0; i < 30; ++i) {
        club.GetTransform().SetPosition({0, 0, 0.1f * i});
        t.Frame(kFrame);
    }
    // The way back ends at 3 - 5.9 = -2.9, past the runner's near face at -2.5, so the runner is
    // spared by its layer and not by distance.
    for (int i = 0; i < 60; ++i) {
        club.GetTransform().SetPosition({0, 0, 3 - 0.1f * i});
        t.Frame(kFrame);
    }
    EXPECT_GE(car.kills, 1);
    EXPECT_EQ(runner.kills, 0);
}

// --- shipped templates --------------------------------------------------------------------

namespace {
const Template& Shipped(Testing::TestEngine& t, const char* path) {
    std::vector<LoadError> errors;
    const Template* tmpl = t.engine().Content().LoadTemplate(path, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].ToString());
    return *tmpl;
}
}  // namespace

TEST(ShippedGun, AllyShotLeavesTheCarAloneHitsTheRunnerAndIgnoresTriggerVolumes) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    MakeBox(scene, "Ground", kGround, {0, -0.5f, 0}, {60, 1, 60});
    // The gun sits inside the car, as a seated ally's does.
    SceneObject& carObject = MakeBox(scene, "Car", kPlayerCar, {0, 1, 0}, {2, 1, 3}, "dynamic");
    auto& car = carObject.AddComponent<Target>();
    // The recycler encloses the whole flight and the water lies across it at z 6. Both are
    // triggers, and a bullet that took either for an obstacle would never reach the runner at z
    // 12.
    SceneObject& volume = MakeBox(scene, "Recycler", 0, {0, 1, 10}, {40, 10, 40});
    volume.GetComponent<BoxCollider>()->SetTrigger(true);
    volume.AddComponent<ObjectsRecycler>();
    SceneObject& water = MakeBox(scene, "Water", 4, {0, 1, 6}, {4, 4, 1});
    water.GetComponent<BoxCollider>()->SetTrigger(true);
    auto& runner = MakeBox(scene, "Runner", kEnemy, {0, 1, 12}, {1, 2, 1}, "kinematic").AddComponent<Target>();
    // The car spans z -1.5 to 1.5, so a gun at 0.5 fires from within a solid box that is on its
    // own friendly list.
    SceneObject* gunObject = scene.Instantiate(Shipped(t, "templates/combat/gun"), {0, 1.2f, 0.5f}, Quat::Identity());
    Gun& gun = *gunObject->GetComponent<Gun>();
    gun.Init(2, std::vector<int>{kPlayerCar, kAlly}, 25);
    t.Frame(kFrame);
    gun.Shoot();
    t.Frames(60, kFrame);
    EXPECT_EQ(runner.damage, 2);
    EXPECT_EQ(car.hits, 0);
    EXPECT_LT(carObject.GetComponent<RigidBody>()->Velocity().Length(), 1e-3f);  // not shoved
    EXPECT_TRUE(Bullets(scene).empty());
}

TEST(ShippedGun, AMissLeavesTheRecyclerAndIsRemoved) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    SceneObject& volume = MakeBox(scene, "Recycler", 0, {0, 0, 0}, {10, 10, 10});
    volume.GetComponent<BoxCollider>()->SetTrigger(true);
    volume.AddComponent<ObjectsRecycler>();
    SceneObject* gunObject = scene.Instantiate(Shipped(t, "templates/combat/gun"), {0, 1, 0}, Quat::Euler(0, 45, 0));
    Gun& gun = *gunObject->GetComponent<Gun>();
    gun.Init(1, std::vector<int>{kAlly}, 25);
    gun.bullet = &Shipped(t, "templates/combat/enemy_bullet");
    gun.Shoot();
    Ref<Bullet> b(Bullets(scene).at(0));
    // The walls are 5 units from the centre. Counted from the gun, ten frames at 25 units a second
    // cover about 4.2 units, or 2.9 along each axis at 45 degrees, so the bullet is still within.
    // It crosses the wall after about 7.1 units, near frame 17, and the 40 further frames leave
    // ample room.
    t.Frames(10, kFrame);
    EXPECT_TRUE(b);  // still inside
    t.Frames(40, kFrame);
    EXPECT_FALSE(b);
}
