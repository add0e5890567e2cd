/*
 * Checks how the base presenter turns a health counter reaching zero into one death: decal,
 * effect, then the derived class's own step. Fake components and a small presenter append words to
 * one shared list, and the tests compare that list as a whole, so order and repetition both count.
 * The other tests vary what happens around the death, such as further blows, disabling, or an Init
 * on an inactive object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character_presenter.h"
#include "combat/health_system.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Character;
using Platform::Ref;
using Platform::SceneObject;

namespace {

// Shared by the fakes and the presenter, and it outlives a single test, so each test has to clear
// it first.
std::vector<std::string> deaths;

class FakeDecalPlacer : public Platform::Behaviour, public Component::IDecalPlacer {
public:
    void PlaceDecalOnHitPoint() override { deaths.push_back("decal"); }
};

class FakeVFXSpawner : public Platform::Behaviour, public Component::IVFXSpawner {
public:
    void SpawnVFX() override { deaths.push_back("vfx"); }
};

// The shape of every concrete presenter's Init: a counter, then the explicit enable step.
class TestPresenter : public CharacterPresenter {
public:
    void Init(int health) {
        // The counter has to exist before OnEnable, because that step subscribes to it.
        _healthSystem = std::make_unique<HealthSystem>(health);
        OnEnable();
    }
    void OnDied() override {
        // The base handler runs first, which puts "died" after the decal and the effect in the
        // list.
        CharacterPresenter::OnDied();
        deaths.push_back("died");
    }
    using CharacterPresenter::OnEnable;
};

struct Spawned {
    SceneObject* object;
    TestPresenter* presenter;
};

Spawned MakeCharacter(Platform::Scene& scene, int health) {
    SceneObject& o = scene.CreateObject("character");
    // The fakes are added before the presenter, so they are there whenever it looks for them.
    o.AddComponent<FakeDecalPlacer>();
    o.AddComponent<FakeVFXSpawner>();
    auto& p = o.AddComponent<TestPresenter>();
    p.Init(health);
    return {&o, &p};
}

const std::vector<std::string> kOneDeath = {"decal", "vfx", "died"};

}  // namespace

TEST(CharacterPresenter, KillAtFullHealthDiesOnceWithDecalThenEffectAndIsRemoved) {
    deaths.clear();
    Testing::TestEngine t;
    auto c = MakeCharacter(t.NewScene(), 3);
    Ref<SceneObject> ref(c.object);
    c.presenter->Kill();
    EXPECT_EQ(deaths, kOneDeath);
    EXPECT_TRUE(ref);  // removed at the end of the frame
    t.Frame();
    EXPECT_FALSE(ref);
}

TEST(CharacterPresenter, DiesWhenDamageReachesZeroNotBefore) {
    deaths.clear();
    Testing::TestEngine t;
    auto c = MakeCharacter(t.NewScene(), 3);
    // 3 - 2 leaves 1, one point short of death. The -1 below counts as a blow of 1 and brings it
    // to 0.
    c.presenter->TakeDamage(2);
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(c.presenter->GetHealthSystem()->Health(), 1);
    c.presenter->TakeDamage(-1);  // the sign is ignored
    EXPECT_EQ(deaths, kOneDeath);
}

TEST(CharacterPresenter, SecondBlowBeforeRemovalDoesNotDieAgain) {
    deaths.clear();
    Testing::TestEngine t;
    auto c = MakeCharacter(t.NewScene(), 1);
    c.presenter->TakeDamage(1);
    // The object stays in the scene until the end of the frame, so these calls still reach a live
    // presenter whose health is already 0.
    c.presenter->TakeDamage(1);
    c.presenter->Kill();
    EXPECT_EQ(deaths, kOneDeath);
}

TEST(CharacterPresenter, DisabledPresenterIgnoresDeathAndReEnabledDiesExactlyOnce) {
    deaths.clear();
    Testing::TestEngine t;
    auto& scene = t.NewScene();
    auto c = MakeCharacter(scene, 2);
    c.presenter->SetEnabled(false);
    c.presenter->TakeDamage(1);
    c.presenter->TakeDamage(5);  // at -4, but nobody listens while disabled
    EXPECT_TRUE(deaths.empty());
    c.presenter->SetEnabled(true);
    c.presenter->OnEnable();  // an explicit enable step on top must not subscribe twice
    // Switching the object off and on repeats the enable step once more, on top of the two above.
    // However often it ran, the list must show one death.
    c.object->SetActive(false);
    c.object->SetActive(true);
    c.presenter->TakeDamage(1);
    EXPECT_EQ(deaths, kOneDeath);
}

TEST(CharacterPresenter, InitOnAnInactiveCharacterSubscribesOnceAfterActivation) {
    deaths.clear();
    Testing::TestEngine t;
    auto& scene = t.NewScene();
    SceneObject& o = scene.CreateObject("boss");
    o.AddComponent<FakeDecalPlacer>();
    o.AddComponent<FakeVFXSpawner>();
    auto& p = o.AddComponent<TestPresenter>();
    o.SetActive(false);
    // Init makes its explicit OnEnable call while the object is inactive, and activation follows.
    // The kill must still be heard, and heard once.
    p.Init(1);
    o.SetActive(true);
    p.Kill();
    EXPECT_EQ(deaths, kOneDeath);
}
