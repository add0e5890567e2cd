/*
 * Checks the data behind lines, materials, sprites and particles, and how those components and
 * their textures load from content. Most tests build a scene in a test engine, change a component
 * and read its state back. The particle tests also step the engine by whole frames of a sixtieth
 * of a second, so their frame counts are tied to the durations set in the fixture. The content
 * tests write a small folder first and then load a scene from it, looking at the resulting
 * components or at the reported errors. The last test loads the real texture folder instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <stb_image_write.h>

#include "platform/content/texture.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material_asset.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(LineRendererData, CountGrowsWithTheLastPointAndShrinksFromTheEnd) {
    Testing::TestEngine t;
    auto& line = t.NewScene().CreateObject("line").AddComponent<LineRenderer>();
    EXPECT_EQ(line.PositionCount(), 0);
    line.SetPositionCount(2);
    // With no last point to copy, new points start at the origin.
    EXPECT_EQ(line.GetPositions(), (std::vector<Vec3>{{0, 0, 0}, {0, 0, 0}}));

    const std::vector<Vec3> pts{{1, 0, 1}, {2, 0, 3}, {4, 0, 5}};
    // Setting the whole list also sets the count, here from 2 to 3.
    line.SetPositions(pts);
    EXPECT_EQ(line.PositionCount(), 3);
    EXPECT_EQ(line.GetPositions(), pts);

    line.SetPositionCount(5);
    // Growing from 3 to 5 fills the new places with copies of the last point, (4, 0, 5).
    EXPECT_EQ(line.GetPosition(4), (Vec3{4, 0, 5}));
    line.SetPositionCount(1);
    EXPECT_EQ(line.GetPositions(), (std::vector<Vec3>{{1, 0, 1}}));
    // A negative count is treated as zero.
    line.SetPositionCount(-3);
    EXPECT_EQ(line.PositionCount(), 0);
}

TEST(LineRendererData, OutOfRangeIndicesAreIgnoredAndLocalPointsFollowTheObject) {
    Testing::TestEngine t;
    auto& o = t.NewScene().CreateObject("line");
    auto& line = o.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 0, 0});
    // Index 2 is one past the end of a two point line. Writing there must not extend it, which the
    // count check below confirms.
    line.SetPosition(2, {9, 9, 9});
    line.SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line.GetPosition(1), (Vec3{1, 0, 0}));
    // Reading out of range gives a zero vector instead of failing.
    EXPECT_EQ(line.GetPosition(7), (Vec3{}));
    EXPECT_EQ(line.PositionCount(), 2);

    o.GetTransform().SetPosition({10, 0, 0});
    // Points are in world space by default, so moving the object leaves them alone.
    EXPECT_EQ(line.WorldPositions()[1], (Vec3{1, 0, 0}));
    line.useWorldSpace = false;
    // Once the points are local the object's position is added: 1 + 10 = 11.
    EXPECT_EQ(line.WorldPositions()[1], (Vec3{11, 0, 0}));
}

TEST(MaterialData, InstanceIsPrivateWhileSharedAssetChangesShowEverywhere) {
    Testing::TestEngine t;
    Scene& s = t.NewScene();
    MaterialAsset shared;
    shared.material.color = {1, 0, 0, 1};
    auto& a = s.CreateObject("a").AddComponent<MeshRenderer>();
    auto& b = s.CreateObject("b").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(&shared);
    b.SetSharedMaterial(&shared);

    // Changed after both renderers were given the asset, which shows that they read through to it
    // and hold no copy taken at assignment.
    shared.material.color = {0, 0, 1, 1};
    EXPECT_EQ(a.GetMaterial().color, (Color4{0, 0, 1, 1}));

    auto decal = Texture::SolidColor({0.2f, 0.2f, 0.2f, 1});
    // From this call on, a has a material of its own. Edits through the reference must reach
    // neither the shared asset nor b, which still uses it.
    Material& own = a.MaterialInstance();
    // The material takes a plain pointer, so decal has to stay in scope for as long as the texture
    // is read through it.
    own.mainTexture = decal.get();
    own.color = {0, 1, 0, 1};
    EXPECT_EQ(a.GetMaterial().color, (Color4{0, 1, 0, 1}));
    EXPECT_EQ(a.GetMaterial().mainTexture, decal.get());
    EXPECT_EQ(b.GetMaterial().color, (Color4{0, 0, 1, 1}));
    EXPECT_EQ(b.GetMaterial().mainTexture, nullptr);
    EXPECT_EQ(shared.material.mainTexture, nullptr);

    // A second instance call keeps the edits.
    EXPECT_EQ(a.MaterialInstance().color, (Color4{0, 1, 0, 1}));
}

TEST(RenderableData, DrawnOnlyWhenVisibleEnabledAndActive) {
    Testing::TestEngine t;
    auto& o = t.NewScene().CreateObject("pencil");
    auto& sprite = o.AddComponent<SpriteRenderer>();
    EXPECT_TRUE(sprite.IsDrawn());
    sprite.SetVisible(false);
    EXPECT_FALSE(sprite.Visible());
    EXPECT_FALSE(sprite.IsDrawn());
    // Each switch is turned back on before the next is turned off, so every failure to draw has
    // exactly one cause.
    sprite.SetVisible(true);
    sprite.SetEnabled(false);
    EXPECT_FALSE(sprite.IsDrawn());
    sprite.SetEnabled(true);
    o.SetActive(false);
    EXPECT_FALSE(sprite.IsDrawn());
}

// Gives each particle test its own engine and scene, plus a factory for an effect with short,
// exact timings. The tests advance time with t.Frames and compare particle counts, which works
// because the variation in lifetime is zero and a whole burst expires together.
class ParticleLifecycle : public ::testing::Test {
protected:
    ParticleSystem& Make(bool playOnAwake = false) {
        // Configured while inactive, as content would be, so that play-on-awake sees the settings.
        auto& o = scene.CreateObject("fx");
        o.SetActive(false);
        o.GetTransform().SetPosition({0, 1, 0});
        auto& p = o.AddComponent<ParticleSystem>();
        p.playOnAwake = playOnAwake;
        p.burstCount = 10;
        // Longer than the 0.2 s duration, so there is a stretch in which emission is over but
        // particles remain.
        p.lifetime = 0.5f;
        p.lifetimeVariation = 0;
        p.duration = 0.2f;
        // Activation is what starts an effect with playOnAwake set, so it must come after all the
        // settings.
        o.SetActive(true);
        return p;
    }
    // Must be declared before scene, whose initialiser uses it; members are initialised in
    // declaration order.
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
};

TEST_F(ParticleLifecycle, BurstPlaysOutAndStopsByItself) {
    auto& p = Make();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(p.ParticleCount(), 0);
    p.Play();
    EXPECT_TRUE(p.IsPlaying());
    // The burst appears within Play itself, before any frame has run.
    EXPECT_EQ(p.ParticleCount(), 10);
    p.Play();  // already playing: no second burst
    EXPECT_EQ(p.ParticleCount(), 10);

    t.Frames(15);  // 0.25 s: emission over, particles still flying
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_EQ(p.ParticleCount(), 10);
    // 35 frames in all make 0.583 s, beyond the 0.5 s lifetime. With the last particle gone, the
    // effect also stops counting as playing.
    t.Frames(20);  // past the lifetime
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying());

    p.Play();  // a finished effect plays again
    EXPECT_EQ(p.ParticleCount(), 10);
}

TEST_F(ParticleLifecycle, StopEndsPlayingButLetsParticlesLiveOut) {
    auto& p = Make();
    p.Play();
    t.Frames(3);
    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    // After Stop, IsPlaying and IsAlive part ways: the first turns false at once, the second stays
    // true while particles remain.
    EXPECT_TRUE(p.IsAlive());
    EXPECT_EQ(p.ParticleCount(), 10);
    // 43 frames make about 0.72 s, enough for the burst to expire.
    t.Frames(40);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleLifecycle, LoopBurstsEveryCycleAndFreezesAtTimeScaleZero) {
    auto& p = Make();
    p.loop = true;
    // Far longer than the test runs, so no particle expires and the count shows bursts alone: 10
    // at the start and 10 more after 0.2 s.
    p.lifetime = 10;
    p.Play();
    t.Frames(13);  // 0.2167 s: one more cycle began
    EXPECT_EQ(p.ParticleCount(), 20);
    EXPECT_TRUE(p.IsPlaying());

    Time::SetTimeScale(0);
    Vec3 before = p.Particles()[0].position;
    t.Frames(60);
    EXPECT_EQ(p.ParticleCount(), 20);
    EXPECT_EQ(p.Particles()[0].position, before);
    // The scale is set through a static call, not on this engine, so it is put back instead of
    // being left at zero. The checks above are EXPECTs, which do not return early.
    Time::SetTimeScale(1);
}

TEST_F(ParticleLifecycle, PlayOnAwakeGravityAndDisable) {
    auto& p = Make(true);
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_EQ(p.ParticleCount(), 10);
    p.speed = 0;
    // Removes the burst from waking up, so that Particles()[0] below is the one emitted next.
    p.Clear();
    // With speed 0 the particle has no launch motion, so any drop below the object's height of 1
    // comes from gravity.
    p.Emit(1);
    t.Frames(10);
    EXPECT_LT(p.Particles()[0].position.y, 1.0f);  // falls
    p.Object().SetActive(false);
    // Deactivating drops the particles at once, unlike Stop, which lets them live out.
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleLifecycle, SameSeedSameParticles) {
    auto run = [&] {
        // Seeded before the burst, so both runs draw the same random numbers for their particles.
        Random::Seed(42);
        auto& p = Make();
        p.Play();
        t.Frames(5);
        std::vector<Vec3> out;
        for (auto& q : p.Particles()) out.push_back(q.position);
        return out;
    };
    auto a = run();
    auto b = run();
    // Fatal on a wrong size, because the last check indexes the first two elements.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a, b);
    // Guards against a trivial match: if all particles sat in one place, the runs would agree
    // whatever the seed did.
    EXPECT_FALSE(a[0] == a[1]);
}

TEST_F(ParticleLifecycle, MaxParticlesCapsEmission) {
    auto& p = Make();
    p.maxParticles = 4;
    p.Play();
    // The burst asks for 10 but is cut to the limit of 4.
    EXPECT_EQ(p.ParticleCount(), 4);
}

// A content folder in a temporary directory with one PNG and one scene.
class RenderContent : public ::testing::Test {
protected:
    // Builds the folder anew for each test. The test's name is part of the path, which keeps
    // different tests out of each other's files, and anything left by an interrupted run is
    // removed first.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("qw-render-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "textures");
        std::filesystem::create_directories(root / "scenes");
        // Two rows of two RGBA pixels: red and green, then blue and white with alpha 128.
        const unsigned char px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
        // The final 8 is the row stride in bytes, 2 pixels of 4 channels.
        ASSERT_TRUE(stbi_write_png((root / "textures/Check.png").c_str(), 2, 2, 4, px, 8));
        // Has the right extension but cannot be decoded, which is a different failure from a
        // missing file.
        std::ofstream(root / "textures/Broken.png") << "not a png";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Scenes are loaded by name without the extension, so the name given here is the one to pass
    // to LoadSceneNow.
    void WriteScene(const std::string& name, const std::string& body) {
        std::ofstream(root / "scenes" / (name + ".json")) << body;
    }
    std::filesystem::path root;
};

TEST_F(RenderContent, ComponentsAndTexturesLoadFromContent) {
    WriteScene("R", R"({"objects": [
      {"id": 1, "name": "box", "components": [{"type": "Platform.MeshRenderer", "fields": {"primitive": 1, "size": [2, 2, 2],
        "material": {"color": [1, 0, 0], "mainTexture": {"asset": "textures/Check.png"}, "unlit": true}}}]},
      {"id": 2, "name": "line", "components": [{"type": "Platform.LineRenderer", "fields": {"width": 0.5,
        "positions": [[0, 0, 0], [1, 0, 2]]}}]},
      {"id": 3, "name": "fx", "components": [{"type": "Platform.ParticleSystem", "fields": {"burstCount": 3, "playOnAwake": false}}]},
      {"id": 4, "name": "sun", "components": [{"type": "Platform.Light", "fields": {"intensity": 0.8}}]},
      {"id": 5, "name": "pencil", "components": [{"type": "Platform.SpriteRenderer", "fields": {"visible": false, "sprite": "textures/Check.png"}}]}
    ]})");
    Testing::TestEngine t(root);
    std::vector<LoadError> errors;
    ASSERT_TRUE(t.engine().LoadSceneNow("R", &errors)) << (errors.empty() ? "" : errors[0].ToString());
    Scene& s = t.scene();
    auto* box = s.FindObject("box")->GetComponent<MeshRenderer>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->primitive, PrimitiveKind::Sphere);
    EXPECT_TRUE(box->GetMaterial().unlit);
    const Texture* tex = box->GetMaterial().mainTexture;
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 2);
    // The second pixel of the first row written is green, so row 0 is the top row of the picture.
    EXPECT_EQ(tex->PixelAt(1, 0), (Color4{0, 1, 0, 1}));
    // Alpha is a plain byte divided by 255, compared exactly.
    EXPECT_EQ(tex->PixelAt(1, 1).a, 128 / 255.0f);
    auto* sprite = s.FindObject("pencil")->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, tex);  // one texture per file
    EXPECT_FALSE(sprite->Visible());
    EXPECT_EQ(s.FindObject("line")->GetComponent<LineRenderer>()->PositionCount(), 2);
    EXPECT_FALSE(s.FindObject("fx")->GetComponent<ParticleSystem>()->IsPlaying());
}

TEST_F(RenderContent, BrokenOrMissingPicturesAreNamedInTheError) {
    for (const char* file : {"textures/Broken.png", "textures/Missing.png"}) {
        WriteScene(
            "B",
            std::string(
                R"({"objects": [{"id": 1, "name": "s", "components": [{"type": "Platform.SpriteRenderer", "fields": {"sprite": ")") +
                file + R"("}}]}]})");
        Testing::TestEngine t(root);
        std::vector<LoadError> errors;
        EXPECT_FALSE(t.engine().LoadSceneNow("B", &errors));
        ASSERT_FALSE(errors.empty());
        // The message must give both the file and the field that refers to it, so that the author
        // of a scene can find the faulty entry.
        EXPECT_NE(errors[0].ToString().find(file), std::string::npos) << errors[0].ToString();
        EXPECT_NE(errors[0].ToString().find("/sprite"), std::string::npos) << errors[0].ToString();
    }
}

}  // namespace

namespace {

TEST(ShippedTextures, EveryPictureUnderContentTexturesLoads) {
    Testing::TestEngine t;
    int seen = 0;
    for (auto& e : std::filesystem::directory_iterator(Testing::TestEngine::ContentDir() / "textures")) {
        if (e.path().extension() != ".png") continue;
        ++seen;
        std::vector<LoadError> errors;
        auto* tex =
            dynamic_cast<Texture*>(t.engine().Content().LoadAsset("textures/" + e.path().filename().string(), errors));
        // The cast gives null both for a failed load and for an asset of another type. In the
        // second case there may be no error to print, so the path is shown instead.
        ASSERT_NE(tex, nullptr) << (errors.empty() ? e.path().string() : errors[0].ToString());
        EXPECT_GT(tex->Width(), 0);
        // Four bytes per pixel. The width is widened first so that the product is computed in
        // size_t.
        EXPECT_EQ(tex->Pixels().size(), static_cast<size_t>(tex->Width()) * tex->Height() * 4);
    }
    // Keeps the test from passing when the folder holds no pictures.
    EXPECT_GT(seen, 0);
}

}  // namespace
