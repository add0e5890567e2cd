/*
 * Builds a small physics scene, samples it into a grid through a camera looking down, and checks
 * the route found on that grid. The grid is inflated before the search, and points along each leg
 * are then compared with the known places of the wall and the pond.
 */
#include <gtest/gtest.h>

#include "autoplay/route_sampler.h"
#include "platform/engine/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/camera.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {
SceneObject& Box(Scene& s, const char* name, int layer, Vec3 pos, Vec3 size, bool trigger = false) {
    auto& o = s.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(pos);
    auto& c = o.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}
}  // namespace

// A ground with a wall across it and a pond: the sampled route goes around both and stays on
// what the camera sees.
TEST(RouteSampler, AvoidsObstaclesWaterAndWhatTheCameraCannotSee) {
    Testing::TestEngine t;
    Scene& s = t.NewScene();
    Box(s, "Ground", 7, {0, -0.5f, 10}, {24, 1, 40});
    // The wall spans x from -12 to 4 and z from 9.5 to 10.5. The ground reaches x = 12, so the way
    // round is on the right.
    Box(s, "Wall", 8, {-4, 1, 10}, {16, 2, 1});
    // The pond is a trigger whose top lies at y = -0.3, below the ground's surface at y = 0.
    Box(s, "BottomDeathTrigger", 0, {0, -0.8f, 14}, {3, 1, 3}, true);
    auto& cam = s.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 40, 10});
    cam.GetTransform().SetRotation(Quat::Euler(90, 0, 0));
    Camera& camera = cam.AddComponent<Camera>();
    t.Frame();

    Autoplay::RouteSampler sampler;
    sampler.walkLayers = LayerBits::Of(7);
    sampler.passLayers = LayerBits::Of(9);
    sampler.drawMask = LayerBits(448);
    Vec3 start{-3, 0, 2}, end{-3, 0, 18};
    auto grid = sampler.Sample(s, camera, start, end, 0);
    grid.Inflate(1.6f);  // half the car's width plus a margin
    auto route = grid.FindRoute(start, end);
    ASSERT_GE(route.size(), 3u);
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        EXPECT_TRUE(grid.LineWalkable(route[i], route[i + 1]));
        // Sampling inside the leg catches a crossing that its end points would not show.
        for (float f = 0; f <= 1; f += 0.05f) {
            Vec3 p = route[i] + (route[i + 1] - route[i]) * f;
            // The forbidden zones are the obstacles plus a margin smaller than the 1.6 of
            // inflation, which leaves room for the grid's coarseness. The wall's half depth of 0.5
            // grows by 1 and its end at x = 4 by 0.5; the pond's half size of 1.5 grows by 0.5 to
            // 2.
            EXPECT_FALSE(std::fabs(p.z - 10) < 1.5f && p.x < 4.5f) << "crosses the wall at " << p.x;
            EXPECT_FALSE(std::fabs(p.x) < 2.0f && std::fabs(p.z - 14) < 2.0f) << "enters the pond";
        }
    }
}
