/*
 * Checks when Timers runs a callback, in what order, and when it drops one. Each timer belongs to
 * an owner, adds up the time passed to UpdateLocal and ends once, on the tick that reaches its
 * duration. Stopping is tried both between ticks and from inside a callback, where the outcome
 * differs because a tick works through a snapshot of its timers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/timers.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

using namespace Quillway;

namespace {

// Adds nothing to ITickable, since the tests need it only as the identity that groups timers.
struct Owner : ITickable {};

struct TickCase {
    const char* name;
    float time;
    std::vector<float> ticks;
    int endsOnTick;  // 1-based; 0 = never
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TimerEnd : public testing::TestWithParam<TickCase> {};

}  // namespace

TEST_P(TimerEnd, CallbackRunsOnceOnTheTickThatReachesTheDuration) {
    const TickCase& c = GetParam();
    Timers timers;
    Owner owner;
    std::vector<int> endedOn;
    int tick = 0;
    // tick is captured by reference, so the callback logs its value at the moment of ending. A
    // second run would add a second entry and fail the comparison.
    timers.Start(&owner, c.time, [&] { endedOn.push_back(tick); });
    for (float dt : c.ticks) {
        ++tick;
        timers.UpdateLocal(dt);
    }
    if (c.endsOnTick == 0)
        EXPECT_TRUE(endedOn.empty());
    else
        EXPECT_EQ(endedOn, std::vector<int>{c.endsOnTick});
}

// Reaching the duration is enough: 0.5 + 0.25 + 0.25 = 1 ends on tick 3, and the tick after it
// checks that nothing runs again. A duration of zero or less is reached even by a tick of length
// 0.
INSTANTIATE_TEST_SUITE_P(Timers, TimerEnd,
                         testing::Values(TickCase{"EqualToDurationEnds", 1.0f, {0.5f, 0.25f, 0.25f, 0.25f}, 3},
                                         TickCase{"OvershootEndsNotBefore", 1.0f, {0.5f, 0.25f, 0.5f, 0.5f}, 3},
                                         TickCase{"ZeroDurationEndsOnFrozenTick", 0.0f, {0.0f, 0.0f}, 1},
                                         TickCase{"NegativeDurationEndsOnFirstTick", -2.0f, {0.0f}, 1},
                                         TickCase{"FrozenTicksNeverEndPositive", 0.01f, {0.0f, 0.0f, 0.0f, 0.0f}, 0},
                                         TickCase{"SingleLongTick", 3.0f, {10.0f, 10.0f}, 1}),
                         [](const testing::TestParamInfo<TickCase>& i) { return std::string(i.param.name); });

TEST(Timers, StopAllCancelsOnlyThatContextAndCallsNothing) {
    Timers timers;
    Owner a, b;
    std::vector<std::string> ended;
    timers.Start(&a, 0.5f, [&] { ended.push_back("a1"); });
    timers.Start(&b, 0.5f, [&] { ended.push_back("b"); });
    timers.Start(&a, 0.1f, [&] { ended.push_back("a2"); });
    // Drops both of a's timers, the one started before b's as well as the one started after it.
    timers.StopAll(&a);
    timers.UpdateLocal(1.0f);
    EXPECT_EQ(ended, std::vector<std::string>{"b"});
    EXPECT_EQ(timers.Count(), 0);
}

TEST(Timers, TimerStartedByACallbackWaitsForTheNextTick) {
    Timers timers;
    Owner owner;
    std::vector<std::string> ended;
    // The inner timer is due at once but was not there when the tick began, so it waits. A
    // callback that keeps starting zero-length timers therefore cannot trap UpdateLocal in one
    // tick.
    timers.Start(&owner, 0.0f, [&] {
        ended.push_back("first");
        timers.Start(&owner, 0.0f, [&] { ended.push_back("second"); });
    });
    timers.UpdateLocal(0.1f);
    EXPECT_EQ(ended, std::vector<std::string>{"first"});
    timers.UpdateLocal(0.0f);
    EXPECT_EQ(ended, (std::vector<std::string>{"first", "second"}));
}

TEST(Timers, TimersDueTogetherRunInStartOrderEvenWhenTheFirstStopsItsContext) {
    Timers timers;
    Owner owner, other;
    std::vector<std::string> ended;
    // Durations of 0.3, 0.1 and 0.2 are all due at 0.5, yet they run in the order they were
    // started and not by length.
    timers.Start(&owner, 0.3f, [&] {
        ended.push_back("first");
        timers.StopAll(&owner);
        timers.StopAll(&other);
    });
    timers.Start(&other, 0.1f, [&] { ended.push_back("other"); });
    timers.Start(&owner, 0.2f, [&] { ended.push_back("second"); });
    timers.Start(&owner, 5.0f, [&] { ended.push_back("late"); });
    timers.UpdateLocal(0.5f);
    // Still in the snapshot: stopped timers that are due end in the same tick.
    EXPECT_EQ(ended, (std::vector<std::string>{"first", "other", "second"}));
    timers.UpdateLocal(10.0f);  // the long one was stopped for good
    EXPECT_EQ(ended.size(), 3u);
}

TEST(Timers, AccumulatedTimeIsThatOfTheEarliestLiveTimerOfTheContext) {
    Timers timers;
    Owner a, b;
    timers.Start(&b, 9.0f, [] {});
    timers.UpdateLocal(0.5f);
    timers.Start(&a, 1.0f, [] {});
    timers.UpdateLocal(0.25f);
    timers.Start(&a, 4.0f, [] {});
    timers.UpdateLocal(0.25f);
    // The first timer of a has seen 0.25 + 0.25 and the second only 0.25. Once the first ends, the
    // second answers with 0.25 + 0.5 = 0.75.
    EXPECT_FLOAT_EQ(timers.GetAccumulatedTime(&a), 0.5f);
    EXPECT_FLOAT_EQ(timers.GetAccumulatedTime(&b), 1.0f);
    timers.UpdateLocal(0.5f);  // the first of a ends
    EXPECT_FLOAT_EQ(timers.GetAccumulatedTime(&a), 0.75f);
    Owner none;
    EXPECT_FLOAT_EQ(timers.GetAccumulatedTime(&none), 0.0f);
}

TEST(Timers, TimerWithoutCallbackEndsQuietly) {
    Timers timers;
    Owner owner;
    timers.Start(&owner, 0.0f, nullptr);
    timers.UpdateLocal(0.0f);
    EXPECT_EQ(timers.Count(), 0);
}

namespace {
class TickingBehaviour : public Platform::Behaviour, public ITickable {
public:
    int ended = 0;
};
}  // namespace

TEST(Timers, DestroyedOwnerIsNeverCalledBack) {
    Testing::TestEngine engine;
    Platform::Scene& scene = engine.NewScene();
    Platform::SceneObject& object = scene.CreateObject("pencil");
    auto& owner = object.AddComponent<TickingBehaviour>();
    Timers timers;
    bool called = false;
    timers.Start(&owner, 0.5f, [&owner, &called] {
        called = true;
        ++owner.ended;  // would touch freed memory once the owner is gone
    });
    // The frame lets the destruction go through before a tick that is well past the 0.5 s
    // duration. The timer has to be dropped as well as silenced, so Count is back at 0.
    scene.Destroy(object);
    engine.Frame();
    timers.UpdateLocal(1.0f);
    EXPECT_FALSE(called);
    EXPECT_EQ(timers.Count(), 0);
}
