// The enemies' decisions and actions, asked directly of controllers from the shipped templates:
// each behaviour is one table over the runner, the shooter and the boss.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "character/boss_giant_presenter.h"
#include "character/enemy_actions.h"
#include "character/enemy_decisions.h"
#include "character/enemy_runner_presenter.h"
#include "character/enemy_shooter_presenter.h"
#include "character/runner_shooter_boss_fixture.h"
#include "platform/core/ref.h"
#include "platform/core/time.h"

using namespace Quillway;
using namespace Quillway::Character::PluggableAI;
using Platform::SceneObject;

namespace {

// Records the poses the actions ask for, in order.
struct RecordingAnimation : Character::IShooterAnimationSystem {
    // One recorder serves all three controllers, so a test has to clear this list before the call
    // it wants to check.
    std::vector<std::string> calls;
    void Idle() override { calls.push_back("Idle"); }
    void Run() override { calls.push_back("Run"); }
    void Attack() override { calls.push_back("Attack"); }
    void Stop() override { calls.push_back("Stop"); }
    void IdleAim() override { calls.push_back("IdleAim"); }
    void Shoot() override { calls.push_back("Shoot"); }
};

// Controllers with their eyes at the world origin and a bare target, set up with copies of the
// shipped records and a recording animation.
struct Controllers {
    // The order of the members matters. The three controllers at the end are created by Setup
    // inside their initialisers, and Setup uses the arena, the records, the animation, the eyes
    // and the target, so these must all be declared before them.
    Testing::EnemyArena a;
    // Copies, so a test can change a value through a row's field pointer without touching the
    // arena's own records.
    Model::Character::RunnerConfigData runnerData = a.characters.enemy.runner;
    Model::Character::ShooterConfigData shooterData = a.characters.enemy.shooter;
    Model::Character::BossConfigData bossData = a.characters.enemy.giantBoss;
    RecordingAnimation animation;
    SceneObject& eyes = a.scene().CreateObject("Eyes");
    SceneObject& target = a.scene().CreateObject("Target");
    EnemyRunnerStateController* runner = Setup<EnemyRunnerStateController>("templates/characters/runner", runnerData);
    EnemyShooterStateController* shooter =
        Setup<EnemyShooterStateController>("templates/characters/shooter", shooterData);
    BossGiantStateController* boss = Setup<BossGiantStateController>("templates/characters/boss_giant", bossData);

    // Spawns the template at the origin and initialises its controller. The shooter's Init takes a
    // fourth argument, passed as null here, so the choice is made at compile time: neither call
    // would fit the other controllers. The eyes are replaced after Init by the shared ones at the
    // origin, which makes the distance to the target simply the length of its position, whatever
    // height the template gives the eyes.
    template <class C, class D>
    C* Setup(const std::string& path, const D& data) {
        C* c = a.Spawn(path, {0, 0, 0}).template GetComponent<C>();
        if constexpr (std::is_same_v<C, EnemyShooterStateController>)
            c->Init(data, &animation, &target.GetTransform(), nullptr);
        else
            c->Init(data, &animation, &target.GetTransform());
        c->Eyes = &eyes.GetTransform();
        return c;
    }
};

// One row of a table: what a test asks of one character's instance of an action or decision.
struct Row {
    // Decision rows leave self null because they move nothing; action rows fill in both pointers.
    const char* name;
    std::function<void()> act;
    Platform::Transform* self = nullptr;
    float* field = nullptr;  // the record's value the behaviour reads
};

// Holds the action by reference and the controller by pointer, so both must outlive the returned
// function. The tests keep them as locals declared before the table.
template <class A, class C>
std::function<void()> Acting(A& action, C* c) {
    return [&action, c] { action.Act(*c); };
}

}  // namespace

TEST(EnemyDecisions, RangesAreMeasuredFromTheEyesAndIncludeTheirEdge) {
    Controllers c;
    // A row's function returns nothing, so the decision's result comes back through this variable,
    // which is overwritten at each question.
    bool answer = false;
    // The returned function keeps a reference to the decision, so the decisions are named locals
    // and not temporaries.
    auto ask = [&answer](auto& decision, auto* controller) {
        return [&answer, &decision, controller] { answer = decision.Decide(*controller); };
    };
    RunnerIsCarInSightRange runnerSight;
    RunnerIsCarInRunRange runnerRun;
    ShooterIsCarInSightRange shooterSight;
    ShooterIsCarInShootRange shooterShoot;
    BossGiantIsCarInSightRange bossSight;
    BossGiantIsCarInRunRange bossRun;
    BossGiantInAttackRange bossAttack;
    const Row rows[] = {
        {"RunnerIsCarInSightRange", ask(runnerSight, c.runner), nullptr, &c.runnerData.detectingRadius},
        {"RunnerIsCarInRunRange", ask(runnerRun, c.runner), nullptr, &c.runnerData.moveTowardsRadius},
        {"ShooterIsCarInSightRange", ask(shooterSight, c.shooter), nullptr, &c.shooterData.detectingRadius},
        {"ShooterIsCarInShootRange", ask(shooterShoot, c.shooter), nullptr, &c.shooterData.shootRadius},
        {"BossGiantIsCarInSightRange", ask(bossSight, c.boss), nullptr, &c.bossData.detectingRadius},
        {"BossGiantIsCarInRunRange", ask(bossRun, c.boss), nullptr, &c.bossData.runToCarRadius},
        {"BossGiantInAttackRange", ask(bossAttack, c.boss), nullptr, &c.bossData.attackRadius},
    };
    for (const Row& k : rows) {
        SCOPED_TRACE(k.name);
        // Copied before the record is changed, so that the old value can be put back for later
        // rows.
        const float radius = *k.field;
        // With a radius of 0 the inside and outside positions would be the same point and the
        // checks below would mean nothing.
        ASSERT_GT(radius, 0);
        // Exactly on the edge, which must count as inside.
        c.target.GetTransform().SetPosition({0, 0, radius});
        k.act();
        EXPECT_TRUE(answer);
        // Just outside, and straight up, so height has to count as well. For the boss's sight of
        // 25 the target is at 25.025: outside 25, but inside once the record is raised to 25.25
        // below.
        c.target.GetTransform().SetPosition({0, radius * 1.001f, 0});
        k.act();
        EXPECT_FALSE(answer);
        *k.field = radius * 1.01f;  // the record is read at each question
        k.act();
        EXPECT_TRUE(answer);
        *k.field = radius;
    }
}

TEST(EnemyDecisions, AnswerFalseWithoutACar) {
    Testing::EnemyArena a;
    // These are spawned directly and not through Controllers, because Setup would already have
    // called Init on them.
    auto* runner = a.Spawn("templates/characters/runner", {0, 0, 0}).GetComponent<EnemyRunnerStateController>();
    auto* boss = a.Spawn("templates/characters/boss_giant", {0, 0, 0}).GetComponent<BossGiantStateController>();
    RunnerIsCarInSightRange runnerSight;
    BossGiantInAttackRange bossAttack;
    EXPECT_FALSE(runnerSight.Decide(*runner));  // before Init: no record
    EXPECT_FALSE(bossAttack.Decide(*boss));
    runner->Init(a.characters.enemy.runner, nullptr, nullptr);
    EXPECT_FALSE(runnerSight.Decide(*runner));  // a record, no car
}

TEST(EnemyActions, AlignTurnsOnlyTheYawByTheSmoothedFractionAndSnapsWhenItReachesOne) {
    Controllers c;
    RunnerAlignToCarAction runnerAlign;
    ShooterAlignToCarAction shooterAlign;
    BossGiantAlignToCarAction bossAlign;
    const Row rows[] = {
        {"runner", Acting(runnerAlign, c.runner), &c.runner->Transform(), &c.runnerData.rotationSmooth},
        {"shooter", Acting(shooterAlign, c.shooter), &c.shooter->Transform(), &c.shooterData.rotationSmooth},
        {"boss", Acting(bossAlign, c.boss), &c.boss->Transform(), &c.bossData.rotationSmooth},
    };
    // Seen from the origin the heading to this target is a yaw of 90, and the height of 5 would
    // show up as pitch if it were not ignored.
    c.target.GetTransform().SetPosition({10, 5, 0});  // to the right and above
    for (const Row& k : rows) {
        SCOPED_TRACE(k.name);
        k.self->SetEulerAngles({0, 0, 0});
        *k.field = 5;
        // The fraction turned is smoothing times frame time: 5 * 0.1 = 0.5, so half of the 90
        // degrees gives 45.
        Platform::Time::SetDeltaTimeForTest(0.1f);  // half the remaining turn
        k.act();
        EXPECT_NEAR(k.self->EulerAngles().y, 45, 0.01f);
        EXPECT_NEAR(k.self->EulerAngles().x, 0, 0.01f);  // no pitch toward the higher target
        *k.field = 60;
        // 60 * 1/60 reaches 1, so the whole remaining turn is made in this step and the yaw lands
        // on 90.
        Platform::Time::SetDeltaTimeForTest(1.0f / 60);
        k.act();
        EXPECT_NEAR(k.self->EulerAngles().y, 90, 0.01f);
        // The direction to the target has zero length here, so there is nothing to turn towards
        // and the yaw of 90 must survive.
        c.target.GetTransform().SetPosition(k.self->Position());  // standing on it: no heading
        k.act();
        EXPECT_NEAR(k.self->EulerAngles().y, 90, 0.01f);
        // Put back for the next row, which expects the target at a yaw of 90 again.
        c.target.GetTransform().SetPosition({10, 5, 0});
    }
}

TEST(EnemyActions, MoveStepsStraightAtTheCarHeightIncludedAndLandsOnIt) {
    Controllers c;
    RunnerMoveToCarAction runnerMove;
    BossGiantMoveToCarAction bossMove;
    // With a frame time of one second a step is as long as the speed value itself.
    Platform::Time::SetDeltaTimeForTest(1.0f);
    c.target.GetTransform().SetPosition({0, 4, 3});  // 5 away, up a slope
    const Row rows[] = {
        {"runner", Acting(runnerMove, c.runner), &c.runner->Transform(), &c.runnerData.movementSpeedMax},
        {"boss", Acting(bossMove, c.boss), &c.boss->Transform(), &c.bossData.movementSpeedMax},
    };
    for (const Row& k : rows) {
        SCOPED_TRACE(k.name);
        const float speed = *k.field;
        // The first step starts from the origin, where the direction to the target is (0, 0.8,
        // 0.6). A speed of 2, for example, would give (0, 1.6, 1.2). The expected value holds for
        // speeds up to 5, the full distance.
        k.self->SetPosition({0, 0, 0});
        k.act();  // movementSpeedMax per second, along the 3-4-5 slope
        EXPECT_EQ(k.self->Position(), Vec3(0, 0.8f * speed, 0.6f * speed));
        // Ten seconds of movement would carry the character past the target, so this checks that
        // the step is cut off at the target instead.
        Platform::Time::SetDeltaTimeForTest(10.0f);  // more than the rest of the way
        k.act();
        EXPECT_EQ(k.self->Position(), Vec3(0, 4, 3));
        Platform::Time::SetDeltaTimeForTest(1.0f);
    }
}

TEST(EnemyActions, EachStateEntryAsksForItsPoseOnce) {
    Controllers c;
    RunnerIdleAction runnerIdle;
    RunnerAlignToCarAction runnerAlign;
    RunnerMoveToCarAction runnerMove;
    ShooterIdleAction shooterIdle;
    ShooterAlignToCarAction shooterAlign;
    ShooterShootAction shooterShoot;
    BossGiantIdleAction bossIdle;
    BossGiantAttackAction bossAttack;
    BossGiantMoveToCarAction bossMove;
    // The poses must match exactly, in order and number, so an empty list demands that entering
    // the state asks for no pose at all. The align states are such a case: the pose already
    // playing goes on.
    struct Entry {
        const char* name;
        std::function<void()> begin;
        std::vector<std::string> poses;
    };
    const Entry entries[] = {
        {"RunnerIdleAction", [&] { runnerIdle.OnBegin(*c.runner); }, {"Idle"}},
        {"RunnerAlignToCarAction", [&] { runnerAlign.OnBegin(*c.runner); }, {}},
        {"RunnerMoveToCarAction", [&] { runnerMove.OnBegin(*c.runner); }, {"Run"}},
        {"ShooterIdleAction", [&] { shooterIdle.OnBegin(*c.shooter); }, {"IdleAim"}},
        {"ShooterAlignToCarAction", [&] { shooterAlign.OnBegin(*c.shooter); }, {}},
        {"ShooterShootAction", [&] { shooterShoot.OnBegin(*c.shooter); }, {}},  // no shooting system: nothing
        {"BossGiantIdleAction", [&] { bossIdle.OnBegin(*c.boss); }, {"Idle"}},
        {"BossGiantAttackAction", [&] { bossAttack.OnBegin(*c.boss); }, {"Attack"}},
        {"BossGiantMoveToCarAction", [&] { bossMove.OnBegin(*c.boss); }, {"Run"}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        // Drops what the previous row recorded, since the rows share one recorder.
        c.animation.calls.clear();
        e.begin();
        EXPECT_EQ(c.animation.calls, e.poses);
    }
}

TEST(EnemyMachines, EveryCopyOfATemplateRunsTheOneSharedSetOfStates) {
    Testing::EnemyArena a;
    auto* first = a.Spawn("templates/characters/runner", {-5, 0.05f, 10}).GetComponent<EnemyRunnerStateController>();
    auto* second = a.Spawn("templates/characters/runner", {5, 0.05f, 10}).GetComponent<EnemyRunnerStateController>();
    ASSERT_NE(first->CurrentState(), nullptr);
    // The pointers are compared, not the names: both controllers stand in the same state object.
    // Anything that belongs to one character therefore has to live in its controller, or it would
    // show up in the other.
    EXPECT_EQ(first->CurrentState(), second->CurrentState());
    EXPECT_EQ(first->CurrentState()->AssetPath(), "ai/runner/RunnerIdle");
    // at() throws if the state has no transitions, so a missing one fails the test instead of
    // reading past the end.
    const auto& next = first->CurrentState()->transitions.at(0);
    EXPECT_EQ(next.succeedState->AssetPath(), "ai/runner/RunnerAlign");

    // Both released: each goes its own way through the same assets.
    for (auto* c : {first, second}) c->Init(a.characters.enemy.runner, nullptr, &a.carTransform());
    a.carTransform().SetPosition({-5, 0.05f, -2});  // 12 from the first, 17 from the second
    // Both leave RunnerIdle in these frames. The first has gone on through the align state to
    // running, while the second is still aligning, which works because each controller keeps its
    // own current state.
    a.Frames(3);
    EXPECT_EQ(first->CurrentState()->AssetPath(), "ai/runner/RunnerRun");
    EXPECT_EQ(second->CurrentState()->AssetPath(), "ai/runner/RunnerAlign");
}

// Each enemy, initialised as the level does it, dies once however many blows land in its last
// frame: one decal, one effect of its own, and the object gone at the end of the frame.
TEST(EnemyDeath, OneDecalAndOneEffectHoweverManyBlowsLandInTheLastFrame) {
    struct Character {
        const char* name;
        const char* effect;
        std::function<Quillway::Character::CharacterPresenter*(Testing::EnemyArena&, Vec3, float)> spawn;
    };
    const Character characters[] = {
        {"runner", "DeathBurst_runner",
         [](Testing::EnemyArena& a, Vec3 p, float yaw) {
             return a.SpawnRunner(p, yaw, a.characters.enemy.runner).presenter;
         }},
        {"shooter", "DeathBurst_shooter",
         [](Testing::EnemyArena& a, Vec3 p, float yaw) {
             return a.SpawnShooter(p, yaw, a.characters.enemy.shooter).presenter;
         }},
        {"boss giant", "DeathBurst_boss",
         [](Testing::EnemyArena& a, Vec3 p, float yaw) {
             return a.SpawnBoss(p, yaw, a.characters.enemy.giantBoss).presenter;
         }},
    };
    for (const Character& k : characters) {
        SCOPED_TRACE(k.name);
        Testing::EnemyArena a;
        auto* presenter = k.spawn(a, {5, 0.05f, 40}, 180);
        Platform::Ref<SceneObject> ref(&presenter->Object());
        const int health = presenter->GetHealthSystem()->Health();
        ASSERT_GT(health, 0);
        presenter->TakeDamage(health);
        presenter->TakeDamage(1);  // a second bullet in the same frame
        presenter->Kill();
        EXPECT_EQ(a.CountNamed("Decal"), 1);
        EXPECT_EQ(a.CountNamed(k.effect), 1);
        a.Frames(1);
        EXPECT_FALSE(ref);
    }
}
