#include <gtest/gtest.h>

#include <vector>

#include "character/aiming_system.h"
#include "character/body_targer.h"
#include "character/enemy_checker.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ray_hit.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Character;
using namespace Quillway::Platform;

namespace {

constexpr int kGround = 7, kBlocking = 8, kInteractive = 11, kAlly = 12, kEnemy = 13;
// Long enough for two physics steps, so every frame sweeps.
constexpr float kFrame = 0.05f;

struct HitLog {
    std::vector<SceneObject*> objects;
    void OnHit(const RayHit& hit) { objects.push_back(hit.object); }
};

SceneObject& Box(Scene& scene, const char* name, int layer, Vec3 position, Vec3 size = {1, 2, 1}) {
    SceneObject& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<BoxCollider>().size = size;
    return o;
}

// An enemy whose aim point is a chest child, `chestHeight` above its origin.
SceneObject& Enemy(Scene& scene, Vec3 position, float chestHeight = 1) {
    SceneObject& o = Box(scene, "Enemy", kEnemy, position);
    SceneObject& chest = scene.CreateObject("Chest", &o.GetTransform());
    chest.GetTransform().SetLocalPosition({0, chestHeight, 0});
    o.AddComponent<BodyTarger>().targetPoint = &chest.GetTransform();
    return o;
}

struct Ally {
    SceneObject* root;
    Transform* spine;
    Transform* gun;
    EnemyChecker* checker;
};

// An ally at `position` turned by `yaw`, with its own body collider (which the sweep must not
// report), a spine bone and a gun on the spine.
Ally MakeAlly(Scene& scene, Vec3 position, float yaw = 0) {
    SceneObject& o = Box(scene, "Ally", kAlly, position);
    o.GetTransform().SetRotation(Quat::Euler(0, yaw, 0));
    auto& body = o.AddComponent<RigidBody>();
    body.isKinematic = true;
    SceneObject& spine = scene.CreateObject("Spine", &o.GetTransform());
    spine.GetTransform().SetLocalPosition({0, 1, 0});
    spine.GetTransform().SetLocalRotation(Quat::Euler(5, 0, 0));
    SceneObject& gun = scene.CreateObject("Gun", &spine.GetTransform());
    gun.GetTransform().SetLocalPosition({0.3f, 0.4f, 0.5f});
    gun.GetTransform().SetLocalRotation(Quat::Euler(0, 3, 0));
    auto& checker = o.AddComponent<EnemyChecker>();
    return {&o, &spine.GetTransform(), &gun.GetTransform(), &checker};
}

}  // namespace

TEST(EnemyChecker, MaskIsBlockingInteractiveAndEnemy) {
    Testing::TestEngine t;
    Ally ally = MakeAlly(t.NewScene(), {});
    EXPECT_EQ(ally.checker->Mask(), LayerBits(0x2900));
}

struct SightCase {
    const char* name;
    Vec3 enemy;
    bool wall;  // a blocking wall between the ally and the enemy
    bool seen;
};

void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

class Sight : public testing::TestWithParam<SightCase> {};

TEST_P(Sight, SweepReportsTheFirstThingAhead) {
    const SightCase& c = GetParam();
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Box(scene, "Ground", kGround, {0, -0.5f, 0}, {60, 1, 60});
    Ally ally = MakeAlly(scene, {2, 0, 1}, 90);  // looks along +x
    SceneObject& enemy = Enemy(scene, c.enemy);
    SceneObject* wall = c.wall ? &Box(scene, "Wall", kBlocking, {5, 1, 1}, {0.5f, 3, 3}) : nullptr;
    HitLog log;
    ally.checker->RaycastHit.Subscribe(&log, &HitLog::OnHit);
    t.Frame(kFrame);
    if (!c.seen && !c.wall) {
        EXPECT_TRUE(log.objects.empty());
        return;
    }
    ASSERT_FALSE(log.objects.empty());
    for (SceneObject* o : log.objects) EXPECT_EQ(o, c.wall ? wall : &enemy);
}

INSTANTIATE_TEST_SUITE_P(EnemyChecker, Sight,
                         testing::Values(SightCase{"EnemyAhead", {8, 0, 1}, false, true},
                                         SightCase{"EnemyBehindAWallIsHidden", {8, 0, 1}, true, false},
                                         SightCase{"EnemyBehindTheAlly", {-4, 0, 1}, false, false},
                                         SightCase{"EnemyBeyondSightDistance", {14, 0, 1}, false, false},
                                         SightCase{"EnemyOffToTheSide", {8, 0, 4}, false, false}),
                         [](const testing::TestParamInfo<SightCase>& i) { return i.param.name; });

TEST(EnemyChecker, DisabledCheckerAndNoSubscriberRaiseNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Ally ally = MakeAlly(scene, {});
    Enemy(scene, {0, 0, 5});
    HitLog log;
    ally.checker->SetEnabled(false);
    ally.checker->RaycastHit.Subscribe(&log, &HitLog::OnHit);
    t.Frames(3, kFrame);
    EXPECT_TRUE(log.objects.empty());
    ally.checker->SetEnabled(true);
    t.Frame(kFrame);
    EXPECT_FALSE(log.objects.empty());
}

namespace {
float AngleBetween(Vec3 a, Vec3 b) {
    float c = Dot(a.Normalized(), b.Normalized());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}
}  // namespace

TEST(AimingSystem, BendsSpineAndGunTowardTheEnemyThenReleases) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Ally ally = MakeAlly(scene, {0, 0, 0}, 30);
    Quat spineStart = ally.spine->LocalRotation();
    Quat gunStart = ally.gun->LocalRotation();
    Vec3 ahead = Quat::Euler(0, 30, 0) * Vec3::Forward();
    Ref<SceneObject> enemy(&Enemy(scene, ahead * 6, 3));  // chest well above the gun
    Transform* chest = enemy->GetTransform().Find("Chest");
    AimingSystem aiming(ally.checker, ally.gun, ally.spine);

    t.Frame(kFrame);
    aiming.LocalLateUpdate(kFrame);
    EXPECT_LT(AngleBetween(ally.gun->Forward(), chest->Position() - ally.gun->Position()), 0.5f);
    EXPECT_NEAR(ally.spine->EulerAngles().y, 30.0f, 0.01f);  // bends, does not turn
    float pitch = ally.spine->EulerAngles().x;
    EXPECT_GT(pitch, 180.0f);  // leaning back: the target is above
    EXPECT_LT(pitch, 355.0f);
    EXPECT_EQ(aiming.BodyTarget(), nullptr);  // used up by the late step

    // No sweep since the last late step: the start pose, exactly.
    aiming.LocalLateUpdate(kFrame);
    EXPECT_EQ(ally.spine->LocalRotation(), spineStart);
    EXPECT_EQ(ally.gun->LocalRotation(), gunStart);

    // A wall between them: the wall has no aim point and releases the aim.
    Box(scene, "Wall", kBlocking, ahead * 3 + Vec3(0, 1, 0), {3, 3, 0.5f})
        .GetTransform()
        .SetRotation(Quat::Euler(0, 30, 0));
    t.Frame(kFrame);
    aiming.LocalLateUpdate(kFrame);
    EXPECT_EQ(ally.spine->LocalRotation(), spineStart);
    EXPECT_EQ(ally.gun->LocalRotation(), gunStart);
}

TEST(AimingSystem, ABarrelHitReleasesAndADestroyedTargetIsIgnored) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Ally ally = MakeAlly(scene, {});
    Quat gunStart = ally.gun->LocalRotation();
    SceneObject& barrel = Box(scene, "Barrel", kInteractive, {0, 0, 4});
    AimingSystem aiming(ally.checker, ally.gun, ally.spine);
    t.Frame(kFrame);
    aiming.LocalLateUpdate(kFrame);
    EXPECT_EQ(ally.gun->LocalRotation(), gunStart);

    scene.Destroy(barrel);
    SceneObject& enemy = Enemy(scene, {0, 0, 6});
    t.Frame(kFrame);  // the barrel is gone at the end of this frame; the enemy is found next
    t.Frame(kFrame);
    ASSERT_NE(aiming.BodyTarget(), nullptr);
    scene.Destroy(enemy);
    t.Frame(0.001f);  // too short for a physics step; the enemy is removed at its end
    aiming.LocalLateUpdate(kFrame);
    EXPECT_EQ(ally.gun->LocalRotation(), gunStart);
}
