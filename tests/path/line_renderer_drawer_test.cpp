/*
 * Checks a drawer that thins out the points offered to it by distance. Each test builds it without
 * a line renderer and with a spacing of 0.5, so what is tested is the list of points. A new point
 * is measured against the one before the last, so the spacing can reject nothing until two points
 * are held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "path/line_renderer_drawer.h"
#include "platform/core/log.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Path::LineRendererDrawer;

namespace {

constexpr const char* kTooFewPoints =
    "Quillway.Path.LineRendererDrawer: Points count is less than zero or equals one. Must have two or more points";

struct SpacingCase {
    const char* name;
    std::vector<Vec3> offered;
    std::vector<Vec3> kept;
};

}  // namespace

// In the fourth case 0.55 is kept because it lies 0.55 from 0, though it is just 0.1 from 0.45.
// Then 0.6 is measured from 0.45 and dropped, and 0.95 lies 0.5 from 0.45 and is kept.
TEST(LineRendererDrawer, SpacingIsMeasuredFromThePointBeforeTheLast) {
    const std::vector<SpacingCase> cases = {
        {"the first two are always taken, even when equal", {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}},
        {"then equal points are dropped", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0.4f}}, {{0, 0, 0}, {0, 0, 0}}},
        {"a point at the spacing from the one before the last is taken",
         {{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 0.5f}},
         {{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 0.5f}}},
        {"neighbours may lie closer than the spacing",
         {{0, 0, 0}, {0, 0, 0.45f}, {0, 0, 0.55f}, {0, 0, 0.6f}, {0, 0, 0.95f}},
         {{0, 0, 0}, {0, 0, 0.45f}, {0, 0, 0.55f}, {0, 0, 0.95f}}},
        {"a point near the last but far from the one before it is taken",
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 1.2f}},
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 1.2f}}},
    };
    for (const auto& c : cases) {
        LineRendererDrawer drawer(nullptr, 0.5f);
        for (Vec3 p : c.offered) drawer.AddPoint(p);
        EXPECT_EQ(drawer.Points(), c.kept) << c.name;
    }
}

TEST(LineRendererDrawer, PreviousPointNeedsTwoPointsAndLastPointNeedsOne) {
    LogCapture log;
    LineRendererDrawer drawer(nullptr, 0.5f);
    EXPECT_TRUE(drawer.LastPoint() == Vec3::Zero());
    EXPECT_TRUE(log.Lines().empty());

    drawer.AddPoint({1, 0, 2});
    // One point has no predecessor, so the call logs an error and returns zero.
    EXPECT_TRUE(drawer.PreviousPoint() == Vec3::Zero());
    EXPECT_TRUE(log.Contains(kTooFewPoints, LogLevel::Error));
    EXPECT_TRUE(drawer.LastPoint() == Vec3(1, 0, 2));

    log.Clear();
    drawer.AddPoint({3, 0, 4});
    EXPECT_TRUE(drawer.PreviousPoint() == Vec3(1, 0, 2));
    EXPECT_TRUE(drawer.LastPoint() == Vec3(3, 0, 4));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LineRendererDrawer, ResetEmptiesTheLiveListAndTheFirstTwoPointsAreTakenAgain) {
    LineRendererDrawer drawer(nullptr, 0.5f);
    // A reference, not a copy, so the checks below follow the drawer's own list through Reset.
    const std::vector<Vec3>& live = drawer.Points();
    drawer.AddPoint({0, 0, 0});
    drawer.AddPoint({0, 0, 5});
    drawer.Reset();
    EXPECT_TRUE(live.empty());
    drawer.AddPoint({0, 0, 5});
    drawer.AddPoint({0, 0, 5});
    EXPECT_EQ(live.size(), 2u);
}
