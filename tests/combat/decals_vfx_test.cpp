/*
 * Checks what a dying character leaves behind, a decal on the ground and an effect at its chest,
 * and then the effect's scaling and timed removal on their own. The death tests go through
 * Fixture::MakeCharacter, which wires a placer and a spawner to a character with in-memory
 * templates, and then call Kill. Named collects the resulting copies from the scene by their
 * template's root name. No frame is stepped in those tests, so the marks have to exist by the time
 * Kill returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "character/character_presenter.h"
#include "combat/decal_placer.h"
#include "combat/effect_lifetime.h"
#include "combat/health_system.h"
#include "combat/vfx.h"
#include "combat/vfx_spawner.h"
#include "combat_fixture.h"
#include "platform/content/texture.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/render/material_asset.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Character;
using namespace Quillway::Component;
using namespace Quillway::Platform;
using namespace QuillwayTest;

namespace {

constexpr int kGround = 7, kEnemy = 13;

// A bare character with just enough set up to die. Its health system is assigned after
// AddComponent has returned, so Init calls OnEnable itself once the system is in place.
class Dummy : public CharacterPresenter {
public:
    void Init(int health) {
        _healthSystem = std::make_unique<HealthSystem>(health);
        OnEnable();
    }
};

nlohmann::json DecalObjects() {
    return nlohmann::json::parse(R"([{"id": 1, "name": "Decal", "scale": [0.5, 0.5, 1], "components": [
        {"type": "Platform.MeshRenderer", "fields": {"primitive": 5}}]}])");
}

// An effect whose root is turned and carries two particle layers on children.
nlohmann::json EffectObjects() {
    // The stack points at the layers by id, in the order the tests index them: 0 is Sparks, 1 is
    // Smoke. Sparks has an uneven scale so that a multiplier can be checked on each axis.
    return nlohmann::json::parse(R"([
      {"id": 1, "name": "Burst", "rotation": [-90, 0, 0],
       "components": [{"type": "Quillway.Component.VFX", "fields": {"stack": [{"ref": 2}, {"ref": 3}]}}]},
      {"id": 2, "name": "Sparks", "parent": 1, "scale": [1, 2, 1], "components": [{"type": "Platform.ParticleSystem"}]},
      {"id": 3, "name": "Smoke", "parent": 1, "components": [{"type": "Platform.ParticleSystem"}]}])");
}

struct Fixture {
    // The engine has to stay the first member: NewScene is called on it, and MakeTemplate reads
    // the current engine while the later members are initialised.
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    std::unique_ptr<Template> decalTemplate = MakeTemplate("test/decal", DecalObjects());
    std::unique_ptr<Template> effectTemplate = MakeTemplate("test/burst", EffectObjects());
    std::unique_ptr<Texture> red = Texture::SolidColor({1, 0, 0, 1});
    std::unique_ptr<Texture> blue = Texture::SolidColor({0, 0, 1, 1});
    MaterialAsset effectMaterial;

    // The floor's top is at y = 0 and it ends 20 from the centre along x and z, which lets a test
    // stand a character past its edge.
    Fixture() { MakeBox(scene, "Ground", kGround, {0, -0.5f, 0}, {40, 1, 40}); }

    // A character standing `height` above the ground, with a decal placer and an effect spawner
    // whose spawn point is its chest.
    Dummy& MakeCharacter(Vec3 at, std::vector<const Texture*> textures) {
        // The box is 2 high and its centre is placed 1 above `at`, so its underside is level with
        // the root's position.
        SceneObject& o = MakeBox(scene, "Runner", kEnemy, at + Vec3(0, 1, 0), {0.8f, 2, 0.8f}, "kinematic");
        SceneObject& root = scene.CreateObject("RunnerRoot");
        root.SetLayer(kEnemy);
        root.GetTransform().SetPosition(at);
        o.GetTransform().SetParent(&root.GetTransform());
        SceneObject& chest = scene.CreateObject("Chest", &root.GetTransform());
        chest.GetTransform().SetLocalPosition({0, 1.2f, 0});
        auto& placer = root.AddComponent<DecalPlacer>();
        // The placer and the spawner get plain pointers to things the fixture owns, so the
        // characters are usable only as long as the fixture lives.
        placer.decalTemplate = decalTemplate.get();
        placer.decal = std::move(textures);
        placer.color = {255, 128, 0, 200};
        placer.heightOffset = 0.01f;
        auto& spawner = root.AddComponent<VFXSpawner>();
        spawner.vfxTemplate = effectTemplate.get();
        spawner.spawnPoint = &chest.GetTransform();
        spawner.material = &effectMaterial;
        spawner.scaleMultiplier = 1.5f;
        auto& dummy = root.AddComponent<Dummy>();
        dummy.Init(1);
        return dummy;
    }
    // Destroyed objects can still be in the scene's list, so they are skipped here. The pointers
    // stay good only while the objects live.
    std::vector<SceneObject*> Named(const char* name) const {
        std::vector<SceneObject*> out;
        for (auto& o : scene.Objects())
            if (!o->IsDestroyed() && o->Name() == name) out.push_back(o.get());
        return out;
    }
};

}  // namespace

TEST(DeathMarks, DyingOnTheGroundLeavesATintedFlatDecalAndAnEffectAtTheChest) {
    Fixture f;
    Dummy& runner = f.MakeCharacter({3, 0.3f, 2}, {f.red.get()});
    runner.Kill();

    auto decals = f.Named("Decal");
    ASSERT_EQ(decals.size(), 1u);
    Transform& d = decals[0]->GetTransform();
    EXPECT_NEAR(d.Position().x, 3, 1e-3f);
    EXPECT_NEAR(d.Position().y, 0.01f, 1e-3f);  // the ground's top plus the height offset
    EXPECT_NEAR(d.Position().z, 2, 1e-3f);
    EXPECT_NEAR(d.EulerAngles().x, 90, 0.05f);  // flat on the ground
    // The template's scale of (0.5, 0.5, 1) is expected doubled on every axis.
    EXPECT_TRUE(d.LocalScale() == Vec3(1, 1, 2));
    auto* renderer = decals[0]->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->GetMaterial().mainTexture, f.red.get());
    // The placer takes its colour in steps of 0 to 255 and the material holds fractions, so 128
    // becomes 128 / 255, about 0.5.
    EXPECT_TRUE(renderer->GetMaterial().color == Color4(1, 128 / 255.0f, 0, 200 / 255.0f));

    auto effects = f.Named("Burst");
    ASSERT_EQ(effects.size(), 1u);
    Transform& e = effects[0]->GetTransform();
    // The root stands at height 0.3 and the chest is 1.2 above it, which gives 1.5.
    EXPECT_TRUE(e.Position() == Vec3(3, 1.5f, 2));
    // Compared as the angle between two rotations, because Euler angles are not unique at a pitch
    // of 90 degrees.
    EXPECT_LT(Quat::Angle(e.Rotation(), Quat::Euler(-90, 0, 0)), 0.01f);  // as the template is turned
    auto* vfx = effects[0]->GetComponent<VFX>();
    for (auto& layer : vfx->stack) EXPECT_EQ(layer->SharedMaterial(), &f.effectMaterial);
    // The spawner's multiplier of 1.5 applies to each layer's own scale: (1, 2, 1) becomes (1.5,
    // 3, 1.5).
    EXPECT_TRUE(vfx->stack[0]->GetTransform().LocalScale() == Vec3(1.5f, 3, 1.5f));
    EXPECT_TRUE(vfx->stack[1]->GetTransform().LocalScale() == Vec3(1.5f, 1.5f, 1.5f));
}

TEST(DeathMarks, NoGroundWithinReachMeansNoDecalButStillTheEffect) {
    Fixture f;
    Dummy& high = f.MakeCharacter({0, 1.5f, 0}, {f.red.get()});      // 1.5 above, distanceMax 1
    Dummy& overGap = f.MakeCharacter({30, 0.3f, 0}, {f.red.get()});  // beyond the ground's edge
    high.Kill();
    overGap.Kill();
    EXPECT_TRUE(f.Named("Decal").empty());
    // Both characters still leave their effect, so the spawner must not depend on the placer
    // finding ground.
    EXPECT_EQ(f.Named("Burst").size(), 2u);
}

TEST(DeathMarks, DecalsAtOneSpotAreTurnedAndTexturedAtRandom) {
    Fixture f;
    // If both textures are equally likely, twelve draws all give the same one about once in 2048
    // runs, so seeing both is a fair demand.
    for (int i = 0; i < 12; ++i) f.MakeCharacter({1, 0.3f, 1}, {f.red.get(), f.blue.get()}).Kill();
    auto decals = f.Named("Decal");
    ASSERT_EQ(decals.size(), 12u);
    std::set<int> turns;
    std::set<const Texture*> textures;
    for (SceneObject* d : decals) {
        // Undo the pitch to read the turn about the decal's own axis.
        Quat turn = Quat::Euler(-90, 0, 0) * d->GetTransform().Rotation();
        // Turns are compared in whole degrees, and the remainder makes 360 count as 0.
        turns.insert(static_cast<int>(std::lround(turn.EulerAngles().z)) % 360);
        textures.insert(d->GetComponent<MeshRenderer>()->GetMaterial().mainTexture);
    }
    // More than half of the twelve must differ, which leaves room for a few draws that round to
    // the same degree.
    EXPECT_GT(turns.size(), 6u);
    EXPECT_EQ(textures, (std::set<const Texture*>{f.red.get(), f.blue.get()}));
}

TEST(DeathMarks, OneTextureIsAlwaysShown) {
    Fixture f;
    for (int i = 0; i < 5; ++i) f.MakeCharacter({1, 0.3f, 1}, {f.blue.get()}).Kill();
    for (SceneObject* d : f.Named("Decal"))
        EXPECT_EQ(d->GetComponent<MeshRenderer>()->GetMaterial().mainTexture, f.blue.get());
}

TEST(VFX, ScaleMultipliersCompoundAndOneLeavesTheAuthoredSize) {
    Fixture f;
    // Instantiated straight from the template, without a spawner, so no multiplier has been
    // applied before the first call.
    SceneObject* copy = f.scene.Instantiate(*f.effectTemplate, {}, Quat::Identity());
    auto* vfx = copy->GetComponent<VFX>();
    vfx->SetScaleMultiplier(1.0f);
    EXPECT_TRUE(vfx->stack[0]->GetTransform().LocalScale() == Vec3(1, 2, 1));
    vfx->SetScaleMultiplier(2.0f);
    vfx->SetScaleMultiplier(0.5f);
    vfx->SetScaleMultiplier(3.0f);
    EXPECT_TRUE(vfx->stack[0]->GetTransform().LocalScale() == Vec3(3, 6, 3));
    // The layers are children of the root and inherit its scale, so scaling the root as well would
    // enlarge them twice.
    EXPECT_TRUE(copy->GetTransform().LocalScale() == Vec3(1, 1, 1));  // only the layers
}

TEST(EffectLifetime, RemovesItsObjectAfterItsGameTime) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    SceneObject& o = scene.CreateObject("Burst");
    o.AddComponent<EffectLifetime>().lifetime = 0.5f;
    Ref<SceneObject> ref(&o);
    // At time scale 0 the sixty frames add no game time, so the object has to outlast them.
    Time::SetTimeScale(0);
    t.Frames(60);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    // 29 frames make about 0.483 s, just short of the lifetime of 0.5. Three more make about 0.533
    // s, past it with a margin for rounding in the summed frame times.
    t.Frames(29, 1.0f / 60);
    EXPECT_TRUE(ref);
    t.Frames(3, 1.0f / 60);
    EXPECT_FALSE(ref);
}
