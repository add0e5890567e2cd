/*
 * Steps a scene of twenty small behaviours through the engine with profiling on or off, then
 * checks what FrameProfile has kept. Its functions are static, so a recording outlives the engine
 * that made it and would reach the next test; each test therefore holds a ProfileGuard. Frames
 * count only while profiling is enabled, so the order of Enable and Frames calls decides the
 * expected numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocation_counter.h"
#include "platform/core/behaviour.h"
#include "platform/core/frame_profile.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

class Busy : public Behaviour {
public:
    void Update() override { ++updates; }
    void FixedUpdate() override { ++steps; }
    int updates = 0;
    int steps = 0;
};

// Leaves the profile off and empty for the next test.
struct ProfileGuard {
    ProfileGuard() { FrameProfile::Reset(); }
    // Declared before the engine in each test, the guard is destroyed after it, so the profile is
    // cleared once the engine has ended.
    ~ProfileGuard() {
        FrameProfile::Enable(false);
        FrameProfile::Reset();
    }
};

void BuildScene(Testing::TestEngine& t) {
    auto& scene = t.NewScene();
    for (int i = 0; i < 20; ++i) scene.CreateObject("busy" + std::to_string(i)).AddComponent<Busy>();
}

}  // namespace

TEST(FrameProfile, RecordsOnlyWhileEnabledAndKeepsTheLatestFrames) {
    ProfileGuard guard;
    Testing::TestEngine t;
    BuildScene(t);
    t.Frames(5);
    EXPECT_EQ(FrameProfile::Frames(), 0);
    FrameProfile::Enable(true);
    t.Frames(7);
    EXPECT_EQ(FrameProfile::Frames(), 7);
    FrameProfile::Enable(false);
    t.Frames(3);
    EXPECT_EQ(FrameProfile::Frames(), 7);

    FrameProfile::Enable(true);
    t.Frames(FrameProfile::kCapacity + 10);
    EXPECT_EQ(FrameProfile::Frames(), FrameProfile::kCapacity);
    // Enabling again does not clear what was kept: 7 + capacity + 10 gives capacity + 17 recorded,
    // while the frames held stop at the capacity.
    EXPECT_EQ(FrameProfile::FramesRecorded(), FrameProfile::kCapacity + 17);
    FrameProfile::Reset();
    EXPECT_EQ(FrameProfile::Frames(), 0);
    EXPECT_EQ(FrameProfile::Percentile(FramePhase::Update, 0.5), 0);
}

TEST(FrameProfile, WholeFrameBoundsEveryPhaseAtEveryQuantile) {
    ProfileGuard guard;
    Testing::TestEngine t;
    BuildScene(t);
    FrameProfile::Enable(true);
    t.Frames(200);
    for (double q : {0.0, 0.5, 0.99, 1.0}) {
        // Count stands for the whole frame. A phase no longer than its frame, frame by frame, is
        // also no longer rank by rank once both are sorted, so the bound holds at each quantile.
        const double whole = FrameProfile::Percentile(FramePhase::Count, q);
        for (int i = 0; i < FrameProfile::kPhaseCount; ++i) {
            auto phase = static_cast<FramePhase>(i);
            EXPECT_LE(FrameProfile::Percentile(phase, q), whole) << FrameProfile::PhaseName(phase) << " at " << q;
            EXPECT_GE(FrameProfile::Percentile(phase, q), 0);
        }
    }
}

TEST(FrameProfile, TableNamesEveryPhaseOnceWithTheTitle) {
    ProfileGuard guard;
    Testing::TestEngine t;
    BuildScene(t);
    FrameProfile::Enable(true);
    t.Frames(30);
    const std::string table = FrameProfile::Table("Level 1");
    EXPECT_EQ(table.rfind("Level 1 (30 frames)", 0), 0u) << table;
    // The bound is inclusive to reach Count, the whole-frame row. The spaces put around the name
    // keep it from matching inside a longer one.
    for (int i = 0; i <= FrameProfile::kPhaseCount; ++i) {
        std::string name = FrameProfile::PhaseName(static_cast<FramePhase>(i));
        EXPECT_NE(table.find("  " + name + " "), std::string::npos) << name << "\n" << table;
    }
    EXPECT_NE(table.find("median us"), std::string::npos);
    EXPECT_NE(table.find("p99 us"), std::string::npos);
}

// Profiling must not change what a frame allocates (the goal is no allocation in a steady frame).
TEST(FrameProfile, ProfiledFramesAllocateNoMoreThanUnprofiledOnes) {
    ProfileGuard guard;
    Testing::TestEngine t;
    BuildScene(t);
    t.Frames(10);
    const long long before = Bench::Allocations();
    t.Frames(100);
    const long long unprofiled = Bench::Allocations() - before;
    FrameProfile::Enable(true);
    // One profiled frame runs uncounted, so anything allocated once on enabling stays out of the
    // comparison.
    t.Frames(1);
    const long long start = Bench::Allocations();
    t.Frames(100);
    const long long profiled = Bench::Allocations() - start;
    EXPECT_EQ(profiled, unprofiled);
}
