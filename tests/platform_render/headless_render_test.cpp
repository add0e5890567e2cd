#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <stb_image.h>

#include "platform/content/texture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/gl_headless_context.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material_asset.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "render_scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using namespace Quillway::RenderTest;

namespace {

// Used in failure messages, where the channel values show how far a colour missed its range.
std::string Describe(Color4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// GoogleTest builds a new fixture for each test, so changes to the basic scene or the screen size
// do not carry over.
class HeadlessRender : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test draws without a working
    // renderer.
    void SetUp() override { ASSERT_TRUE(renderer.Available()) << renderer.LastError(); }
    // Projects with the scene's camera as it is now, so the frame must have been captured with the
    // same camera pose and screen size. The fraction is dropped to get a pixel; the point must lie
    // on screen.
    Color4 At(const CapturedFrame& f, Vec3 world) const {
        Vec3 p = basic.camera->WorldToScreenPoint(world);
        return f.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Members are built in this order and each needs an earlier one: the scene comes from the
    // engine, and the basic scene is filled into that scene. Destruction runs in reverse, so the
    // engine goes last.
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    BasicScene basic{scene};
    Renderer& renderer = t.engine().Service<Renderer>();
};

TEST_F(HeadlessRender, GroundBoxAndSkyShowAtTheirProjectedPixels) {
    CapturedFrame f = renderer.Capture();
    ASSERT_EQ(f.width, t.engine().ScreenWidth());
    ASSERT_EQ(f.height, t.engine().ScreenHeight());
    Color4 box = At(f, {0, 0.5f, 0});
    Color4 ground = At(f, {-4, 0, 2});
    // Five rows below the top edge, as rows count upward from the bottom.
    Color4 sky = f.At(f.width / 2, f.height - 5);
    EXPECT_TRUE(Reddish(box)) << Describe(box);
    EXPECT_TRUE(Greenish(ground)) << Describe(ground);
    EXPECT_TRUE(Bluish(sky)) << Describe(sky);
    EXPECT_EQ(box.a, 1.0f);
}

TEST_F(HeadlessRender, BoxCastsAShadowAwayFromTheSun) {
    // The sun shines toward +x: the ground right of the box is in its shadow, the left is not.
    CapturedFrame f = renderer.Capture();
    // The box ends at x = 0.5, so this point is 0.6 beyond its face. It must still look green: a
    // shadow darkens the ground but does not blacken it.
    Color4 shaded = At(f, {1.1f, 0, 0});
    Color4 lit = At(f, {-1.6f, 0, 0});
    EXPECT_TRUE(Greenish(shaded)) << Describe(shaded);
    EXPECT_LT(Brightness(shaded), Brightness(lit) * 0.85f) << Describe(shaded) << " vs " << Describe(lit);

    // Probing the same point again with shadows off shows that the darkness came from the shadow
    // and not from the angle of the light or the view.
    basic.light->castShadows = false;
    Color4 unshaded = At(renderer.Capture(), {1.1f, 0, 0});
    EXPECT_GT(Brightness(unshaded), Brightness(shaded) * 1.1f);
}

// The probed point lies on the box, so green there means the ground behind it shows through.
TEST_F(HeadlessRender, HiddenRenderersAreNotDrawn) {
    basic.box->SetVisible(false);
    EXPECT_TRUE(Greenish(At(renderer.Capture(), {0, 0.5f, 0})));
    // Made visible again first, so that the second check depends on the inactive object alone.
    basic.box->SetVisible(true);
    basic.box->Object().SetActive(false);
    EXPECT_TRUE(Greenish(At(renderer.Capture(), {0, 0.5f, 0})));
}

TEST_F(HeadlessRender, TexturedAndUnlitMaterials) {
    // Left half black, right half white: the box shows both.
    std::vector<uint8_t> px(2 * 1 * 4, 255);
    // Only the colour bytes of the first pixel are cleared; its alpha stays 255, so the black half
    // is opaque.
    px[0] = px[1] = px[2] = 0;
    auto tex = Texture::FromPixels(2, 1, px);
    // Without blending between the two texels each half keeps a pure colour: x = -0.3 falls at 0.2
    // across the face and x = 0.3 at 0.8, on either side of the 0.5 border.
    tex->filterNearest = true;
    basic.box->material = {{1, 1, 1, 1}, tex.get(), true, false};
    basic.box->primitive = PrimitiveKind::Box;
    CapturedFrame f = renderer.Capture();
    // The face toward the camera (-z) spans x from -0.5 to 0.5; its texture runs left to right.
    Color4 a = At(f, {-0.3f, 0.5f, -0.5f}), b = At(f, {0.3f, 0.5f, -0.5f});
    // Full white measures 3 and black 0, so a gap above 2 needs one probe on each half.
    EXPECT_GT(std::fabs(Brightness(a) - Brightness(b)), 2.0f) << Describe(a) << " " << Describe(b);
    // Unlit white shows full white whatever the sun does.
    EXPECT_EQ(std::max(Brightness(a), Brightness(b)), 3.0f);
}

TEST_F(HeadlessRender, DecalQuadLiesOnTheGroundAndTintsOnlyItself) {
    // A decal as placed by game code: a quad turned by Euler (90, 0, 0), a hair above the ground.
    MaterialAsset shared;
    shared.material = {{1, 1, 1, 1}, nullptr, false, true};
    MeshRenderer* quads[2];
    for (int i = 0; i < 2; ++i) {
        auto& o = scene.CreateObject("Decal");
        // The two quads are centred at x = -3 and x = 3, far enough apart not to overlap.
        o.GetTransform().SetPositionAndRotation({-3.0f + 6.0f * static_cast<float>(i), 0.001f, -2},
                                                Quat::Euler(90, 0, 0));
        o.GetTransform().SetLocalScale({2, 2, 2});
        quads[i] = &o.AddComponent<MeshRenderer>();
        quads[i]->primitive = PrimitiveKind::Quad;
        quads[i]->SetSharedMaterial(&shared);
    }
    // Only the first quad asks for an instance of its own. Colouring it must leave the shared
    // material, and with it the second quad, white.
    quads[0]->MaterialInstance().color = {0.1f, 0.05f, 0.05f, 0.9f};
    CapturedFrame f = renderer.Capture();
    Color4 tinted = At(f, {-3, 0, -2}), plain = At(f, {3, 0, -2});
    // The tint's channels add up to 0.2; the bound leaves room for the ground showing through an
    // alpha of 0.9.
    EXPECT_LT(Brightness(tinted), 0.6f) << Describe(tinted);
    EXPECT_GT(Brightness(plain), 1.5f) << Describe(plain);
    EXPECT_FALSE(Greenish(plain)) << "the untinted decal is white, not the ground";
}

TEST_F(HeadlessRender, LineRibbonLiesOnTheGround) {
    auto& line = scene.CreateObject("Line").AddComponent<LineRenderer>();
    const std::vector<Vec3> pts{{-5, 0, -3}, {0, 0, -3.2f}, {5, 0, -3}};
    line.SetPositions(pts);
    line.width = 0.6f;
    line.material.color = {0.1f, 0.3f, 1.0f, 1};
    CapturedFrame f = renderer.Capture();
    // At x = -2 the first segment is three fifths along, so its centre is at z = -3 - 0.6 * 0.2 =
    // -3.12. This probe is 0.02 from it, inside the half width of 0.3; the next one is 1.08 away.
    Color4 on = At(f, {-2, 0, -3.1f});
    Color4 off = At(f, {-2, 0, -4.2f});
    EXPECT_TRUE(Bluish(on)) << Describe(on);
    EXPECT_TRUE(Greenish(off)) << Describe(off);

    // A line emptied of its points must draw nothing, even though the renderer has already drawn
    // it once.
    line.SetPositionCount(0);
    EXPECT_TRUE(Greenish(At(renderer.Capture(), {-2, 0, -3.1f})));
}

TEST_F(HeadlessRender, SpritesFaceTheCameraAndHide) {
    // Taken before the sprite exists, to compare exactly with the picture after it is hidden.
    Color4 behind = At(renderer.Capture(), {-3, 2.5f, 0});
    auto& o = scene.CreateObject("Pencil");
    o.GetTransform().SetPosition({-3, 2.5f, 0});
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.color = {1, 0.9f, 0.1f, 1};
    sprite.size = {1.5f, 1.5f};
    Color4 shown = At(renderer.Capture(), {-3, 2.5f, 0});
    EXPECT_GT(shown.r, 0.8f);
    EXPECT_GT(shown.g, 0.7f);
    EXPECT_LT(shown.b, 0.3f);
    sprite.SetVisible(false);
    EXPECT_EQ(At(renderer.Capture(), {-3, 2.5f, 0}), behind);
}

TEST_F(HeadlessRender, ParticlesShowWhilePlaying) {
    Color4 behind = At(renderer.Capture(), {3, 2, 0});
    auto& o = scene.CreateObject("Sparks");
    // Kept off while it is set up, so the burst on waking uses the values below and not the
    // defaults.
    o.SetActive(false);
    o.GetTransform().SetPosition({3, 2, 0});
    auto& fx = o.AddComponent<ParticleSystem>();
    // With no speed and no gravity the particles stay at the object's position, right under the
    // probed pixel. Equal start and end colours make their age irrelevant to the result.
    fx.speed = 0;
    fx.gravity = 0;
    fx.size = 1.2f;
    fx.color = fx.endColor = {1, 1, 1, 1};
    fx.burstCount = 5;
    o.SetActive(true);
    Color4 p = At(renderer.Capture(), {3, 2, 0});
    EXPECT_GT(Brightness(p), 2.8f) << Describe(p);
    fx.Clear();
    EXPECT_EQ(At(renderer.Capture(), {3, 2, 0}), behind);
}

TEST_F(HeadlessRender, OverlayWidgetsDrawOverTheScene) {
    auto& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    auto& panel = scene.CreateObject("Panel", &root.GetTransform());
    panel.AddComponent<Widget>().Place({0, 0}, {20, 20}, {200, 100});  // bottom-left corner
    auto& img = panel.AddComponent<Image>();
    img.color = {1, 1, 1, 1};
    auto& bar = scene.CreateObject("Bar", &root.GetTransform());
    // Anchored to the top left and moved down by 20, the bar covers x from 20 to 220 and the rows
    // from 60 to 20 below the top edge. Half filled, its colour ends at x = 120, so the probes at
    // 60 and 180 fall on either side.
    bar.AddComponent<Widget>().Place({0, 1}, {20, -20}, {200, 40});
    auto& fill = bar.AddComponent<Image>();
    fill.color = {1, 0, 1, 1};
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillAmount = 0.5f;
    auto& label = scene.CreateObject("Label", &panel.GetTransform());
    auto& text = label.AddComponent<Text>();
    text.text = "Level 12";
    text.fontSize = 40;
    text.color = {0, 0, 0, 1};

    CapturedFrame f = renderer.Capture();
    int dark = 0;
    // These bounds are the panel's own rectangle, 20 to 220 by 20 to 120. The panel is white, so
    // the dark pixels can only be letters; 200 of 20000 is one in a hundred.
    for (int y = 20; y < 120; ++y)
        for (int x = 20; x < 220; ++x)
            if (Brightness(f.At(x, y)) < 1.0f) ++dark;
    EXPECT_GT(dark, 200) << "the label's letters";
    EXPECT_EQ(f.At(25, 25), (Color4{1, 1, 1, 1}));  // panel corner, no letter there
    int top = f.height - 40;
    EXPECT_EQ(f.At(60, top), (Color4{1, 0, 1, 1}));  // filled half of the bar
    EXPECT_TRUE(Bluish(f.At(180, top)) || Greenish(f.At(180, top))) << "empty half shows the scene";

    bool hooked = false;
    // The hook runs inside Capture, and its rectangle lies clear of the panel, so black at its
    // centre comes from the hook alone.
    renderer.DrawOverlay.Subscribe(this, 1, [&](OverlayPainter& p) {
        hooked = true;
        p.FillRect({{300, 300}, {340, 340}}, {0, 0, 0, 1});
    });
    f = renderer.Capture();
    EXPECT_TRUE(hooked);
    EXPECT_EQ(f.At(320, 320), (Color4{0, 0, 0, 1}));
    // The handler refers to a local variable of this test, so it must be gone before the test
    // returns, while the renderer lives on in the fixture.
    renderer.DrawOverlay.Unsubscribe(this, 1);
}

// Debug lines (the editor's gizmos) are drawn over the scene where the camera sees their points,
// cut where they pass behind the camera; wholly behind it they draw nothing.
TEST_F(HeadlessRender, DebugLinesShowOverTheSceneWhereTheCameraSeesThem) {
    const CapturedFrame plain = renderer.Capture();
    const Transform& eye = basic.camera->GetTransform();
    const Vec3 behind = eye.Position() - eye.Forward() * 2;
    const Color4 magenta{1, 0, 1, 1};
    renderer.DrawDebugLines.Subscribe(this, 1, [&](DebugLines& lines) {
        lines.Line({-3, 0.5f, 0}, {3, 0.5f, 0}, magenta);            // across the box
        lines.Line({-4, 0, 2}, behind + Vec3{0, 0.3f, 0}, magenta);  // from the ground to behind the eye
        lines.Line(behind, behind - eye.Right(), magenta);           // wholly behind
    });
    CapturedFrame f = renderer.Capture();
    renderer.DrawDebugLines.Unsubscribe(this, 1);
    EXPECT_EQ(At(f, {0, 0.5f, 0}), magenta) << "over the box";
    EXPECT_EQ(At(f, {2, 0.5f, 0}), magenta);
    const Vec3 ground{-4, 0, 2};
    const Vec3 nearEnd = ground + (behind + Vec3{0, 0.3f, 0} - ground) * 0.3f;  // still before the eye
    EXPECT_EQ(At(f, nearEnd), magenta) << "the visible part of a line that passes behind the camera";
    size_t changed = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4)
        changed += f.rgba[i] != plain.rgba[i] || f.rgba[i + 2] != plain.rgba[i + 2];
    EXPECT_GT(changed, 100u);
    EXPECT_LT(changed, f.rgba.size() / 4 / 10) << "thin lines, not the whole picture";
    const CapturedFrame after = renderer.Capture();
    EXPECT_EQ(after.rgba, plain.rgba) << "the lines last one frame";
}

// A rounded image's corners are cut along the arc with a one-pixel ramp, whatever its size: solid
// inside, the scene outside, and partly covered pixels only on the edge.
TEST_F(HeadlessRender, RoundedImagesHaveCrispAntialiasedEdges) {
    auto& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    auto& back = scene.CreateObject("Back", &root.GetTransform());
    back.AddComponent<Image>().color = {0, 0, 0, 1};
    struct Case {
        Vec2 size;
        float radius;  // reference pixels; beyond half the height: a pill
    } cases[] = {{{300, 200}, 40}, {{340, 92}, 999}, {{120, 28}, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        auto& o = scene.CreateObject("Rounded", &root.GetTransform());
        o.AddComponent<Widget>().Place({0.5f, 0.5f}, {0, 0}, c.size);
        auto& img = o.AddComponent<Image>();
        img.color = {1, 1, 1, 1};
        img.cornerRadius = c.radius;
        const Widget::Layout l = Widget::LayoutOf(o);
        const Rect r = l.rect;
        const float radius = std::min(c.radius * l.scale.y, std::min(r.Width(), r.Height()) / 2);
        CapturedFrame f = renderer.Capture();
        auto at = [&](float x, float y) { return Brightness(f.At(static_cast<int>(x), static_cast<int>(y))) / 3; };
        EXPECT_GT(at(r.Center().x, r.Center().y), 0.99f);
        EXPECT_LT(at(r.min.x + 1, r.min.y + 1), 0.01f) << "the corner is cut";
        // Across the middle of the bottom edge: black one pixel out, white one pixel in.
        EXPECT_LT(at(r.Center().x, r.min.y - 1.5f), 0.01f);
        EXPECT_GT(at(r.Center().x, r.min.y + 1.5f), 0.99f);
        // In the bottom-left corner, partly covered pixels lie on the arc only, and there are some.
        const Vec2 centre = r.min + Vec2{radius, radius};
        int partial = 0, off = 0;
        for (int y = static_cast<int>(r.min.y) - 2; y < static_cast<int>(centre.y); ++y)
            for (int x = static_cast<int>(r.min.x) - 2; x < static_cast<int>(centre.x); ++x) {
                const float b = at(static_cast<float>(x), static_cast<float>(y));
                if (b < 0.1f || b > 0.9f) continue;
                ++partial;
                const float d = (Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - centre).Length();
                if (std::fabs(d - radius) > 1.5f) ++off;
            }
        EXPECT_GE(partial, static_cast<int>(radius / 4)) << "the arc is antialiased";
        EXPECT_EQ(off, 0) << "the arc is blurred";
        scene.Destroy(o);
        t.Frame();
    }
}

TEST_F(HeadlessRender, HeadlessFramesRenderOnlyWhenAScreenshotIsWanted) {
    // Stepping the engine without a window draws nothing; the counter moves only once a screenshot
    // has been asked for.
    t.Frames(3);
    EXPECT_EQ(renderer.FramesRendered(), 0);
    auto path = std::filesystem::temp_directory_path() / ("qw-shot-" + std::to_string(::getpid()) + ".png");
    // A leftover file of the same name would let the load below succeed without a new picture.
    std::filesystem::remove(path);
    renderer.RequestScreenshot(path);
    t.Frame();
    EXPECT_EQ(renderer.FramesRendered(), 1);
    EXPECT_FALSE(renderer.ScreenshotPending());
    // The request is used up by the frame that served it, so the next frame goes back to drawing
    // nothing.
    t.Frame();
    EXPECT_EQ(renderer.FramesRendered(), 1);

    int w = 0, h = 0, n = 0;
    // Asking for four channels fixes the pixel size at 4 bytes whatever the file holds, so (w / 2)
    // * 4 is the middle pixel of the first row.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, t.engine().ScreenWidth());
    EXPECT_EQ(h, t.engine().ScreenHeight());
    // The file's top row is the sky.
    Color4 sky = Color4::FromBytes(data[(w / 2) * 4], data[(w / 2) * 4 + 1], data[(w / 2) * 4 + 2]);
    EXPECT_TRUE(Bluish(sky)) << Describe(sky);
    stbi_image_free(data);
    std::filesystem::remove(path);
}

// The world is drawn at its drawn poses, but what draws over the picture (the inspector) sees the
// true ones, and an edit it makes there stays.
TEST_F(HeadlessRender, WhatDrawsOverThePictureSeesAndKeepsTheTruePoses) {
    SceneObject& o = basic.box->Object();
    auto& rb = o.AddComponent<RigidBody>();
    rb.useGravity = false;
    o.AddComponent<BoxCollider>();
    t.Frames(2);
    rb.SetVelocity({30, 0, 0});
    t.Frames(3);
    Vec3 seen{}, truePose{};
    renderer.DrawOverPicture.Subscribe(this, 1, [&] {
        seen = o.GetTransform().Position();
        o.GetTransform().SetPosition({-2, 0.5f, 0});
    });
    const auto path = std::filesystem::temp_directory_path() / ("qw-drawn-" + std::to_string(::getpid()) + ".png");
    renderer.RequestScreenshot(path);
    // After this frame's step the box is drawn a part of a step (0.6 m) behind where it is.
    renderer.DrawOverlay.Subscribe(this, 2, [&](OverlayPainter&) { truePose = rb.Position(); });
    t.Frame();
    renderer.DrawOverPicture.Unsubscribe(this, 1);
    renderer.DrawOverlay.Unsubscribe(this, 2);
    std::filesystem::remove(path);
    EXPECT_GT(truePose.x, 1.0f);
    EXPECT_EQ(seen, truePose);
    EXPECT_EQ(o.GetTransform().Position(), Vec3(-2, 0.5f, 0));
}

TEST_F(HeadlessRender, ScreenSizeChangesTheTarget) {
    t.engine().SetScreenSize(200, 300);
    CapturedFrame f = renderer.Capture();
    EXPECT_EQ(f.width, 200);
    EXPECT_EQ(f.height, 300);
    // The projection must follow the new size too: with the old one this point would be looked up
    // at the wrong pixel.
    EXPECT_TRUE(Reddish(At(f, {0, 0.5f, 0})));
}

TEST_F(HeadlessRender, TexturesFollowTheirObjects) {
    // A texture freed and another made at once must never show the old pixels.
    for (Color4 c : {Color4{1, 0, 0, 1}, Color4{0, 0, 1, 1}}) {
        // Each texture dies at the end of its round, so the blue one may get the red one's
        // address. Anything remembered by address alone would then show red.
        auto tex = Texture::SolidColor(c);
        basic.box->material = {{1, 1, 1, 1}, tex.get(), true, false};
        Color4 seen = At(renderer.Capture(), {0, 0.5f, -0.5f});
        EXPECT_EQ(seen, c) << Describe(seen);
        // The material holds a plain pointer, cleared here before the texture it points to is
        // destroyed.
        basic.box->material.mainTexture = nullptr;
    }
}

}  // namespace

namespace {

// Every kind of drawable in one picture; with QW_RENDER_SHOT_DIR set it is also written there, to
// look at by eye.
TEST_F(HeadlessRender, ShowcaseOfEveryDrawable) {
    struct Shape {
        PrimitiveKind kind;
        Vec3 at;
        Color4 color;
    };
    const Shape shapes[] = {
        {PrimitiveKind::Sphere, {-3, 0.5f, 2}, {1, 0.8f, 0.2f, 1}},
        {PrimitiveKind::Capsule, {-1.5f, 0.9f, 3}, {0.2f, 0.6f, 1, 1}},
        {PrimitiveKind::Cylinder, {1.5f, 0.5f, 3}, {0.8f, 0.4f, 1, 1}},
        {PrimitiveKind::Cone, {3, 0.5f, 2}, {1, 0.5f, 0.1f, 1}},
        {PrimitiveKind::Wedge, {2.5f, 0.5f, -2}, {0.9f, 0.9f, 0.9f, 1}},
    };
    for (auto& s : shapes) {
        auto& o = scene.CreateObject("Shape");
        o.GetTransform().SetPosition(s.at);
        auto& m = o.AddComponent<MeshRenderer>();
        m.primitive = s.kind;
        m.material.color = s.color;
        // A height of 1.8 centred at y = 0.9 puts the capsule's lower end on the ground.
        if (s.kind == PrimitiveKind::Capsule) m.size = {0.8f, 1.8f, 0.8f};
    }
    auto& line = scene.CreateObject("Path").AddComponent<LineRenderer>();
    const std::vector<Vec3> path{{-4, 0, -4}, {-2, 0, -2.5f}, {0, 0, -3}, {1, 0, -1.5f}};
    line.SetPositions(path);
    line.material.color = {1, 1, 1, 0.9f};
    auto& spark = scene.CreateObject("Sparks");
    spark.GetTransform().SetPosition({-1, 1.5f, 0});
    spark.AddComponent<ParticleSystem>().burstCount = 40;
    // Lets the burst spread before the picture is taken. The overlay is built afterwards and
    // captured without another engine frame.
    t.Frames(6);

    auto& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    auto& bar = scene.CreateObject("Bar", &root.GetTransform());
    bar.AddComponent<Widget>().Place({0.5f, 1}, {0, -60}, {420, 50});
    bar.AddComponent<Image>().color = {0, 0, 0, 0.35f};
    auto& fill = scene.CreateObject("Fill", &bar.GetTransform());
    auto& fi = fill.AddComponent<Image>();
    fi.color = {1, 0.75f, 0.1f, 1};
    fi.fillMethod = FillMethod::Horizontal;
    fi.fillAmount = 0.6f;
    auto& dial = scene.CreateObject("Dial", &root.GetTransform());
    dial.AddComponent<Widget>().Place({1, 0}, {-90, 90}, {120, 120});
    auto& di = dial.AddComponent<Image>();
    di.color = {0.2f, 0.9f, 0.4f, 1};
    di.fillMethod = FillMethod::Radial360;
    di.fillAmount = 0.7f;
    auto& title = scene.CreateObject("Title", &root.GetTransform());
    title.AddComponent<Widget>().Place({0.5f, 1}, {0, -130}, {500, 60});
    auto& tt = title.AddComponent<Text>();
    tt.text = "LEVEL 7";
    tt.fontSize = 48;
    tt.bold = true;
    tt.color = {1, 1, 1, 1};

    CapturedFrame f = renderer.Capture();
    // Without the variable nothing is written, and the checks below use the frame in memory either
    // way.
    if (const char* dir = std::getenv("QW_RENDER_SHOT_DIR"))
        Renderer::WritePng(std::filesystem::path(dir) / "showcase.png", f);
    std::set<uint32_t> colours;
    for (int y = 0; y < f.height; y += 8)
        for (int x = 0; x < f.width; x += 8) {
            // Each channel is cut to 16 steps and packed into four bits, so {1, 0.5, 0} becomes
            // 15, 7, 0, or 0xF70. Slight shading differences then count as one colour, and a high
            // count means truly varied content.
            Color4 c = f.At(x, y);
            colours.insert(static_cast<uint32_t>(c.r * 15) << 8 | static_cast<uint32_t>(c.g * 15) << 4 |
                           static_cast<uint32_t>(c.b * 15));
        }
    EXPECT_GT(colours.size(), 40u);
    EXPECT_TRUE(Reddish(At(f, {0, 0.5f, 0})));
}

// The software driver runs a worker per core while a context lives; the leak checker at exit must
// not find them still running, so the last hold on the context joins them. A tool's hold beside
// the renderer's keeps the context; after the last one a new hold makes it again.
TEST(HeadlessContext, DriverThreadsEndWithTheLastHoldAndANewHoldDrawsTheSame) {
    const int before = ThreadsOfThisProcess();
    auto draw = [] {
        Testing::TestEngine t;
        BasicScene basic{t.NewScene()};
        return t.engine().Service<Renderer>().Capture();
    };
    CapturedFrame first;
    {
        GlHeadlessContext tool;
        first = draw();
        ASSERT_FALSE(first.Empty());
        ASSERT_TRUE(tool.MakeCurrent()) << tool.Error();
        EXPECT_GT(ThreadsOfThisProcess(), before);
        tool.Release();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    CapturedFrame again = draw();
    EXPECT_EQ(again.rgba, first.rgba);
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace
