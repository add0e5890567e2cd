#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "platform/core/scene.h"
#include "platform/math/quat.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

// A drawn frame of everything the renderer draws: repeated meshes (one instanced draw), a
// transparent one, a line ribbon, a sprite, live particles and an overlay with an image and two
// lines of text. Once the lists have grown and the software GL has compiled its shader variants
// (its first frames), drawing and reading the frame back into the same picture allocates nothing
// of ours; the GL driver's own mallocs are not counted here (the bench reports them).
TEST(DrawnFrame, AllocatesNothingOnceWarm) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    Renderer& renderer = t.engine().Service<Renderer>();
    ASSERT_TRUE(renderer.Available()) << renderer.LastError();

    auto& cam = scene.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 8, -10});
    cam.GetTransform().SetRotation(Quat::LookRotation(Vec3{0, -8, 10}));
    cam.AddComponent<Camera>();
    scene.CreateObject("Sun").AddComponent<Light>();
    auto& ground = scene.CreateObject("Ground").AddComponent<MeshRenderer>();
    ground.primitive = PrimitiveKind::Plane;
    ground.size = {40, 1, 40};
    for (int i = 0; i < 6; ++i) {
        auto& o = scene.CreateObject("Barrel");
        o.GetTransform().SetPosition({static_cast<float>(i) * 2 - 5, 0.5f, 0});
        o.AddComponent<MeshRenderer>().primitive = PrimitiveKind::Cylinder;
    }
    auto& glass = scene.CreateObject("Glass").AddComponent<MeshRenderer>();
    glass.material.color = {0.5f, 0.7f, 1, 0.5f};
    auto& line = scene.CreateObject("Route").AddComponent<LineRenderer>();
    const Vec3 route[] = {{-4, 0, -3}, {0, 0, -2}, {4, 0, -3}};
    line.SetPositions(route);
    auto& sprite = scene.CreateObject("Pencil").AddComponent<SpriteRenderer>();
    sprite.GetTransform().SetPosition({0, 2, 0});
    auto& sparks = scene.CreateObject("Sparks").AddComponent<ParticleSystem>();
    sparks.burstCount = 8;
    sparks.speed = 0;
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = scene.CreateObject("Panel", &canvas.GetTransform());
    panel.AddComponent<Widget>().Place({0, 0}, {20, 20}, {200, 100});
    panel.AddComponent<Image>();
    auto& label = scene.CreateObject("Label", &panel.GetTransform()).AddComponent<Text>();
    label.text = "Level 12\nCoins 40";
    t.Frames(2);  // the particles' burst

    CapturedFrame frame;
    for (int i = 0; i < 3; ++i) renderer.Capture(frame);
    ASSERT_EQ(frame.width, t.engine().ScreenWidth());
    EXPECT_EQ(renderer.LastStats().main.calls, 3) << "the ground, the six barrels in one call, the glass";
    const long long before = Bench::Allocations();
    for (int i = 0; i < 5; ++i) renderer.Capture(frame);
    EXPECT_EQ(Bench::Allocations() - before, 0);
}
