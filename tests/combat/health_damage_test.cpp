/*
 * Pins down how health changes and once-only damage behave. A table of operations runs on a fresh
 * HealthSystem while a counter listens to its Died event, and a further test lets a subscriber
 * leave in the middle of a raise. Damager gets scripted calls on two recording targets, whose logs
 * are compared in full. The last tests cover a null target, two targets whose reactions lead back
 * to each other, and a target destroyed while still remembered.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "combat/damager.h"
#include "combat/health_system.h"
#include "combat/i_damageable.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Character;

namespace {

struct DiedCounter {
    int count = 0;
    void OnDied() { ++count; }
};

struct HealthCase {
    const char* name;
    int maxHealth;
    std::function<void(HealthSystem&)> operations;
    int health;
    int diedRaised;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of HealthCase. A failure then shows the row's name instead of a byte dump.
void PrintTo(const HealthCase& c, std::ostream* os) { *os << c.name; }

class HealthCases : public testing::TestWithParam<HealthCase> {};

}  // namespace

// Both ends of int saturate. INT_MIN has no positive counterpart in int, so using its size as
// damage must not overflow: from -5 the result is INT_MIN. A heal of INT_MAX on INT_MAX likewise
// stays at INT_MAX.
TEST_P(HealthCases, HealthAndDiedRaises) {
    const HealthCase& c = GetParam();
    HealthSystem health(c.maxHealth);
    DiedCounter counter;
    // Subscribed only after the constructor has run, so the count covers the raises made by
    // operations alone.
    health.Died().Subscribe(&counter, &DiedCounter::OnDied);
    c.operations(health);
    EXPECT_EQ(health.Health(), c.health);
    EXPECT_EQ(health.Dead(), c.health <= 0);
    EXPECT_EQ(health.MaxHealth(), c.maxHealth);
    EXPECT_EQ(counter.count, c.diedRaised);
}

// Died is raised by each change that leaves health at zero or below, even when it was there
// already, so subscribers have to cope with repeats: with 5 health, damage of 6 and then 2 gives
// -1 and -3 and two raises. The maximum sets the starting value but is no ceiling, as a heal of 10
// on 5 gives 15. Damage counts by its size, so -3 takes 5 down to 2. Row names become test names
// and have to be unique.
INSTANTIATE_TEST_SUITE_P(
    HealthSystem, HealthCases,
    testing::Values(
        HealthCase{"NegativeDamageHurtsToo", 5, [](HealthSystem& h) { h.TakeDamage(-3); }, 2, 0},
        HealthCase{"DamageToExactlyZeroDies", 5, [](HealthSystem& h) { h.TakeDamage(5); }, 0, 1},
        HealthCase{"DamageLeavingOneLives", 5, [](HealthSystem& h) { h.TakeDamage(4); }, 1, 0},
        HealthCase{"DamageBelowZeroRaisesAgain", 5,
                   [](HealthSystem& h) {
                       h.TakeDamage(6);
                       h.TakeDamage(2);
                   },
                   -3, 2},
        HealthCase{"ZeroDamageOnDeadRaisesAgain", 1,
                   [](HealthSystem& h) {
                       h.TakeDamage(1);
                       h.TakeDamage(0);
                   },
                   0, 2},
        HealthCase{"KillFromFullThenAgain", 7,
                   [](HealthSystem& h) {
                       h.Kill();
                       h.Kill();
                   },
                   0, 2},
        HealthCase{"KillAfterOverkillSetsZero", 3,
                   [](HealthSystem& h) {
                       // Damage of 10 on 3 leaves -7. Kill then sets health to 0, so it can raise
                       // the number, and Died still fires again.
                       h.TakeDamage(10);
                       h.Kill();
                   },
                   0, 2},
        HealthCase{"ConstructedAtZeroRaisesNothing", 0, [](HealthSystem&) {}, 0, 0},
        HealthCase{"SetHealthAboveMax", 5, [](HealthSystem& h) { h.SetHealth(9); }, 9, 0},
        HealthCase{"SetHealthZeroDies", 5, [](HealthSystem& h) { h.SetHealth(0); }, 0, 1},
        HealthCase{"ApplyChangeHealsWithoutLimit", 5, [](HealthSystem& h) { h.ApplyChangeHealth(10); }, 15, 0},
        HealthCase{"ApplyChangeHurtsToDeath", 5, [](HealthSystem& h) { h.ApplyChangeHealth(-5); }, 0, 1},
        HealthCase{"HugeDamageSaturates", -5, [](HealthSystem& h) { h.TakeDamage(INT_MIN); }, INT_MIN, 1},
        HealthCase{"HugeHealSaturates", INT_MAX, [](HealthSystem& h) { h.ApplyChangeHealth(INT_MAX); }, INT_MAX, 0}),
    [](const testing::TestParamInfo<HealthCase>& i) { return std::string(i.param.name); });

namespace {
// Leaves the event from inside its own handler when once is set. health and trace are borrowed and
// have to outlive the raises.
struct SelfRemover {
    HealthSystem* health;
    std::vector<std::string>* trace;
    std::string tag;
    bool once;
    void OnDied() {
        trace->push_back(tag);
        if (once) health->Died().Unsubscribe(this, &SelfRemover::OnDied);
    }
};
}  // namespace

// The first Kill still reaches both subscribers although one leaves while the raise is under way;
// an event that lost its place in the list would skip the other. The second Kill finds only the
// subscriber that stayed.
TEST(HealthSystem, DiedSubscribersRunInOrderAndMayLeaveDuringTheRaise) {
    HealthSystem health(1);
    std::vector<std::string> trace;
    SelfRemover first{&health, &trace, "first", true}, second{&health, &trace, "second", false};
    health.Died().Subscribe(&first, &SelfRemover::OnDied);
    health.Died().Subscribe(&second, &SelfRemover::OnDied);
    health.Kill();
    health.Kill();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "second"}));
}

namespace {

struct Target : IDamageable {
    std::vector<std::string> calls;
    void TakeDamage(int damage) override { calls.push_back("damage " + std::to_string(damage)); }
    void Kill() override { calls.push_back("kill"); }
};

struct DamagerCase {
    const char* name;
    std::function<void(Damager&, Target&, Target&)> operations;
    std::vector<std::string> firstCalls;
    std::vector<std::string> secondCalls;
};

void PrintTo(const DamagerCase& c, std::ostream* os) { *os << c.name; }

class DamagerCases : public testing::TestWithParam<DamagerCase> {};

}  // namespace

// Damage and Kill share one memory: whichever reaches a target first shuts out the other until
// ResetDamageables. Kill, Damage, Kill on one target therefore logs a single kill. The memory is
// per target, so hurting one leaves the other open.
TEST_P(DamagerCases, EachTargetAtMostOncePerMemory) {
    const DamagerCase& c = GetParam();
    Damager damager(4);
    Target first, second;
    c.operations(damager, first, second);
    EXPECT_EQ(first.calls, c.firstCalls);
    EXPECT_EQ(second.calls, c.secondCalls);
}

using Calls = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(Damager, DamagerCases,
                         testing::Values(DamagerCase{"DamageTwiceHurtsOnce",
                                                     [](Damager& d, Target& a, Target&) {
                                                         d.Damage(&a);
                                                         d.Damage(&a);
                                                     },
                                                     Calls{"damage 4"}, Calls{}},
                                         DamagerCase{"EachTargetOnce",
                                                     [](Damager& d, Target& a, Target& b) {
                                                         d.Damage(&a);
                                                         d.Damage(&b);
                                                         d.Damage(&a);
                                                     },
                                                     Calls{"damage 4"}, Calls{"damage 4"}},
                                         DamagerCase{"DamagedIsNeverKilled",
                                                     [](Damager& d, Target& a, Target&) {
                                                         d.Damage(&a);
                                                         d.Kill(&a);
                                                     },
                                                     Calls{"damage 4"}, Calls{}},
                                         DamagerCase{"KilledIsNeverDamaged",
                                                     [](Damager& d, Target& a, Target&) {
                                                         d.Kill(&a);
                                                         d.Damage(&a);
                                                         d.Kill(&a);
                                                     },
                                                     Calls{"kill"}, Calls{}},
                                         DamagerCase{"ResetAllowsOneMore",
                                                     [](Damager& d, Target& a, Target&) {
                                                         d.Damage(&a);
                                                         d.ResetDamageables();
                                                         d.Damage(&a);
                                                         d.Damage(&a);
                                                     },
                                                     Calls{"damage 4", "damage 4"}, Calls{}},
                                         DamagerCase{"EmptyTargetChangesNothing",
                                                     [](Damager& d, Target& a, Target&) {
                                                         // Null targets are skipped and do not use up the one
                                                         // hit that a can still take.
                                                         d.Damage(nullptr);
                                                         d.Kill(nullptr);
                                                         d.Damage(&a);
                                                     },
                                                     Calls{"damage 4"}, Calls{}}),
                         [](const testing::TestParamInfo<DamagerCase>& i) { return std::string(i.param.name); });

TEST(Damager, EmptyTargetIsNotRemembered) {
    Damager damager(1);
    damager.Damage(nullptr);
    EXPECT_FALSE(damager.Remembers(nullptr));
    EXPECT_EQ(damager.DamageAmount(), 1);
}

namespace {
// Two barrels that hurt each other when hurt, each through its own damager.
struct ChainTarget : IDamageable {
    // Each barrel has a memory of its own, so the chain ends only when a damager is asked to hit a
    // neighbour it already remembers.
    Damager damager{1};
    ChainTarget* neighbour = nullptr;
    int hurt = 0;
    void TakeDamage(int) override {
        ++hurt;
        damager.Damage(neighbour);
    }
    void Kill() override { TakeDamage(0); }
};
}  // namespace

TEST(Damager, ATargetWhoseReactionComesBackIsHurtOnce) {
    ChainTarget a, b;
    // The calls nest: the blast hits a, a hits b, b hits a again, and a's second try at b is
    // refused, which unwinds the whole chain.
    a.neighbour = &b;
    b.neighbour = &a;
    Damager blast(1);
    // Remembering only after the hit would recurse without end here.
    blast.Damage(&a);
    EXPECT_EQ(a.hurt, 2);  // by the blast, then by b
    EXPECT_EQ(b.hurt, 1);  // a's damager already remembers b when b's reaction reaches back
}

namespace {
class DamageableBehaviour : public Platform::Behaviour, public IDamageable {
public:
    int hurt = 0;
    void TakeDamage(int) override { ++hurt; }
    void Kill() override { ++hurt; }
};
}  // namespace

// Once the object is gone its address may be reused by a new target, which a stale entry would
// shut out from damage. The answer is checked after a full frame, so nothing is settled here about
// Remembers between Destroy and that frame.
TEST(Damager, ADestroyedTargetIsForgotten) {
    Testing::TestEngine engine;
    Platform::Scene& scene = engine.NewScene();
    Platform::SceneObject& object = scene.CreateObject("runner");
    auto* target = &object.AddComponent<DamageableBehaviour>();
    Damager damager(3);
    damager.Damage(target);
    EXPECT_TRUE(damager.Remembers(target));
    scene.Destroy(object);
    engine.Frame();
    EXPECT_FALSE(damager.Remembers(target));
}
