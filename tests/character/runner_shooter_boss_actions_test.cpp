// The enemies' decisions and actions, asked directly of controllers from the shipped templates.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "character/boss_giant_align_to_car_action.h"
#include "character/boss_giant_in_attack_range.h"
#include "character/boss_giant_is_car_in_run_range.h"
#include "character/boss_giant_is_car_in_sight_range.h"
#include "character/boss_giant_move_to_car_action.h"
#include "character/boss_giant_state_controller.h"
#include "character/enemy_runner_state_controller.h"
#include "character/enemy_shooter_state_controller.h"
#include "character/runner_align_to_car_action.h"
#include "character/runner_is_car_in_run_range.h"
#include "character/runner_is_car_in_sight_range.h"
#include "character/runner_move_to_car_action.h"
#include "character/runner_shooter_boss_fixture.h"
#include "character/shooter_align_to_car_action.h"
#include "character/shooter_is_car_in_shoot_range.h"
#include "character/shooter_is_car_in_sight_range.h"
#include "platform/core/time.h"

using namespace Quillway;
using namespace Quillway::Character::PluggableAI;
using Platform::SceneObject;

namespace {

// Controllers with their eyes at the world origin and a bare target, set up with copies of the
// shipped records.
struct Controllers {
    Testing::EnemyArena a;
    Model::Character::RunnerConfigData runnerData = a.characters.enemy.runner;
    Model::Character::ShooterConfigData shooterData = a.characters.enemy.shooter;
    Model::Character::BossConfigData bossData = a.characters.enemy.giantBoss;
    SceneObject& eyes = a.scene().CreateObject("Eyes");
    SceneObject& target = a.scene().CreateObject("Target");
    EnemyRunnerStateController* runner = Setup<EnemyRunnerStateController>("templates/characters/runner", runnerData);
    EnemyShooterStateController* shooter =
        Setup<EnemyShooterStateController>("templates/characters/shooter", shooterData);
    BossGiantStateController* boss = Setup<BossGiantStateController>("templates/characters/boss_giant", bossData);

    template <class C, class D>
    C* Setup(const std::string& path, const D& data) {
        C* c = a.Spawn(path, {0, 0, 0}).template GetComponent<C>();
        if constexpr (std::is_same_v<C, EnemyShooterStateController>)
            c->Init(data, nullptr, &target.GetTransform(), nullptr);
        else
            c->Init(data, nullptr, &target.GetTransform());
        c->Eyes = &eyes.GetTransform();
        return c;
    }
};

}  // namespace

TEST(EnemyDecisions, RangesAreMeasuredFromTheEyesAndIncludeTheirEdge) {
    Controllers c;
    struct Case {
        const char* name;
        float radius;
        std::function<bool()> decide;
    };
    RunnerIsCarInSightRange runnerSight;
    RunnerIsCarInRunRange runnerRun;
    ShooterIsCarInSightRange shooterSight;
    ShooterIsCarInShootRange shooterShoot;
    BossGiantIsCarInSightRange bossSight;
    BossGiantIsCarInRunRange bossRun;
    BossGiantInAttackRange bossAttack;
    const Case cases[] = {
        {"RunnerIsCarInSightRange", c.runnerData.detectingRadius, [&] { return runnerSight.Decide(*c.runner); }},
        {"RunnerIsCarInRunRange", c.runnerData.moveTowardsRadius, [&] { return runnerRun.Decide(*c.runner); }},
        {"ShooterIsCarInSightRange", c.shooterData.detectingRadius, [&] { return shooterSight.Decide(*c.shooter); }},
        {"ShooterIsCarInShootRange", c.shooterData.shootRadius, [&] { return shooterShoot.Decide(*c.shooter); }},
        {"BossGiantIsCarInSightRange", c.bossData.detectingRadius, [&] { return bossSight.Decide(*c.boss); }},
        {"BossGiantIsCarInRunRange", c.bossData.runToCarRadius, [&] { return bossRun.Decide(*c.boss); }},
        {"BossGiantInAttackRange", c.bossData.attackRadius, [&] { return bossAttack.Decide(*c.boss); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_GT(k.radius, 0);
        c.target.GetTransform().SetPosition({0, 0, k.radius});
        EXPECT_TRUE(k.decide());
        c.target.GetTransform().SetPosition({0, k.radius * 1.001f, 0});
        EXPECT_FALSE(k.decide());
    }
}

TEST(EnemyActions, AlignTurnsOnlyTheYawByTheSmoothedFractionAndSnapsWhenItReachesOne) {
    Controllers c;
    RunnerAlignToCarAction runnerAlign;
    ShooterAlignToCarAction shooterAlign;
    BossGiantAlignToCarAction bossAlign;
    struct Case {
        const char* name;
        Platform::Transform* self;
        float* smooth;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"runner", &c.runner->Transform(), &c.runnerData.rotationSmooth, [&] { runnerAlign.Act(*c.runner); }},
        {"shooter", &c.shooter->Transform(), &c.shooterData.rotationSmooth, [&] { shooterAlign.Act(*c.shooter); }},
        {"boss", &c.boss->Transform(), &c.bossData.rotationSmooth, [&] { bossAlign.Act(*c.boss); }},
    };
    c.target.GetTransform().SetPosition({10, 5, 0});  // to the right and above
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.self->SetEulerAngles({0, 0, 0});
        *k.smooth = 5;
        Platform::Time::SetDeltaTimeForTest(0.1f);  // half the remaining turn
        k.act();
        EXPECT_NEAR(k.self->EulerAngles().y, 45, 0.01f);
        EXPECT_NEAR(k.self->EulerAngles().x, 0, 0.01f);  // no pitch toward the higher target
        *k.smooth = 60;
        Platform::Time::SetDeltaTimeForTest(1.0f / 60);
        k.act();
        EXPECT_NEAR(k.self->EulerAngles().y, 90, 0.01f);
    }
}

TEST(EnemyActions, MoveStepsStraightAtTheCarHeightIncludedAndLandsOnIt) {
    Controllers c;
    RunnerMoveToCarAction runnerMove;
    BossGiantMoveToCarAction bossMove;
    Platform::Time::SetDeltaTimeForTest(1.0f);
    c.target.GetTransform().SetPosition({0, 4, 3});  // 5 away, up a slope
    struct Mover {
        Platform::Transform* self;
        std::function<void()> act;
        float speed;
    };
    for (auto [self, act, speed] :
         {Mover{&c.runner->Transform(), [&] { runnerMove.Act(*c.runner); }, c.runner->Data()->movementSpeedMax},
          Mover{&c.boss->Transform(), [&] { bossMove.Act(*c.boss); }, c.boss->Data()->movementSpeedMax}}) {
        self->SetPosition({0, 0, 0});
        act();  // movementSpeedMax per second, along the 3-4-5 slope
        EXPECT_EQ(self->Position(), Vec3(0, 0.8f * speed, 0.6f * speed));
        Platform::Time::SetDeltaTimeForTest(10.0f);  // more than the rest of the way
        act();
        EXPECT_EQ(self->Position(), Vec3(0, 4, 3));
        Platform::Time::SetDeltaTimeForTest(1.0f);
    }
}

TEST(EnemyMachines, EveryCopyOfATemplateRunsTheOneSharedSetOfStates) {
    Testing::EnemyArena a;
    auto* first = a.Spawn("templates/characters/runner", {-5, 0.05f, 10}).GetComponent<EnemyRunnerStateController>();
    auto* second = a.Spawn("templates/characters/runner", {5, 0.05f, 10}).GetComponent<EnemyRunnerStateController>();
    ASSERT_NE(first->CurrentState(), nullptr);
    EXPECT_EQ(first->CurrentState(), second->CurrentState());
    EXPECT_EQ(first->CurrentState()->AssetPath(), "ai/runner/RunnerIdle");
    const auto& next = first->CurrentState()->transitions.at(0);
    EXPECT_EQ(next.succeedState->AssetPath(), "ai/runner/RunnerAlign");

    // Both released: each goes its own way through the same assets.
    for (auto* c : {first, second}) c->Init(a.characters.enemy.runner, nullptr, &a.carTransform());
    a.carTransform().SetPosition({-5, 0.05f, -2});  // 12 from the first, 17 from the second
    a.Frames(3);
    EXPECT_EQ(first->CurrentState()->AssetPath(), "ai/runner/RunnerRun");
    EXPECT_EQ(second->CurrentState()->AssetPath(), "ai/runner/RunnerAlign");
}
