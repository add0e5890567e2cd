/*
 * Checks route finding on grids filled by a predicate rather than from a scene: a detour round a
 * wall, a direct line over open ground, and no route across a full barrier.
 */
#include <gtest/gtest.h>

#include "autoplay/route_grid.h"

using namespace Quillway;
using Quillway::Autoplay::RouteGrid;

TEST(RouteGrid, GoesAroundAWallAndNeverCrossesIt) {
    RouteGrid grid({-10, 0, -10}, {10, 0, 10}, 0.5f);
    // A wall across the middle with a gap at x > 6.
    grid.Fill([](Vec3 c) { return !(std::fabs(c.z) < 1.0f && c.x < 6.0f); });
    grid.Inflate(0.5f);
    auto route = grid.FindRoute({-5, 0, -8}, {-5, 0, 8});
    // A direct route is just its two ends, so a detour needs at least one corner between them.
    ASSERT_GE(route.size(), 3u);
    EXPECT_TRUE(route.front() == Vec3(-5, 0, -8));
    EXPECT_TRUE(route.back() == Vec3(-5, 0, 8));
    // Walkable corners alone would not do, since a leg between two of them could still cut through
    // the wall.
    for (size_t i = 0; i + 1 < route.size(); ++i) EXPECT_TRUE(grid.LineWalkable(route[i], route[i + 1]));
    bool passesGap = false;
    for (auto& p : route) passesGap |= p.x > 6.0f;
    EXPECT_TRUE(passesGap);
}

TEST(RouteGrid, StraightWhenOpenAndEmptyWhenCutOff) {
    RouteGrid open({0, 0, 0}, {10, 0, 10}, 1.0f);
    auto straight = open.FindRoute({1, 0, 1}, {9, 0, 9});
    EXPECT_EQ(straight.size(), 2u);

    RouteGrid cut({0, 0, 0}, {10, 0, 10}, 1.0f);
    cut.Fill([](Vec3 c) { return c.z < 4 || c.z > 6; });  // a river across the whole level
    // The blocked band covers z from 4 to 6 over the full width, with the start at z = 1 and the
    // end at z = 9.
    EXPECT_TRUE(cut.FindRoute({5, 0, 1}, {5, 0, 9}).empty());
}
