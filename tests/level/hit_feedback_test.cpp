/*
 * Checks the feedback that hits give on screen: a brief material flash on whatever is hurt, a
 * camera shake after an explosion, and sparks where bullets land. The first two tests start Level1
 * by hand, cause one event and look at the effect both during and after its life. The last one
 * lets the auto player finish the level and watches for sparks on the way.
 */
#include <gtest/gtest.h>

#include <optional>

#include "autoplay/auto_player.h"
#include "car/car_presenter.h"
#include "character/boss_giant_presenter.h"
#include "combat/barrel_presenter.h"
#include "flow/level_manager.h"
#include "level/hit_feedback.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/scene/camera.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Character::IDamageable;

namespace {

struct Hits : ::testing::Test {
    Testing::TestEngine t;
    // Loading and starting each get a frame, so the level is already running when a test causes
    // its hit.
    void Start() {
        ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
        t.Frame();
        LevelManager::Instance()->LevelStart();
        t.Frame();
    }
    HitFeedback& Feedback() { return *t.scene().FindFirst<HitFeedback>(); }
};

}  // namespace

TEST_F(Hits, AHurtCarOrCharacterFlashesAndGetsItsOwnLookBack) {
    Start();
    // The boss may still be inactive this early in the level, so the search includes inactive
    // objects.
    auto* boss = t.scene().FindFirstIncludingInactive<Character::BossGiantPresenter>();
    auto* car = t.scene().FindFirst<Car::CarPresenter>();
    for (IDamageable* hurt : {static_cast<IDamageable*>(car), static_cast<IDamageable*>(boss)}) {
        // The damage interface gives no access to the scene object, so a cast across to the
        // behaviour base finds it.
        SceneObject& object = dynamic_cast<Behaviour*>(hurt)->Object();
        auto* body = object.GetComponentInChildren<MeshRenderer>(true);
        ASSERT_NE(body, nullptr) << object.Name();
        // This is a copy, not a reference, so it keeps the original look while the renderer's
        // material changes.
        const Material before = body->GetMaterial();
        hurt->TakeDamage(1);
        t.Frame();
        EXPECT_TRUE(Feedback().Flashing(object)) << object.Name();
        EXPECT_NE(body->GetMaterial(), before) << object.Name();
        // The flash must be over by now, and the comparison below shows that the exact earlier
        // material is back.
        t.Frames(20);
        EXPECT_FALSE(Feedback().Flashing(object)) << object.Name();
        EXPECT_EQ(body->GetMaterial(), before) << object.Name();
    }
}

TEST_F(Hits, AnExplosionShakesThePictureButNotTheCamera) {
    Start();
    auto* barrel = t.scene().FindFirst<interactiveObject::BarrelPresenter>();
    ASSERT_NE(barrel, nullptr);
    Camera* camera = Camera::Main(t.scene());
    // The position is copied before the explosion. The shake lives in a separate offset, which
    // must become non-zero while this position stays the same, and must return to exactly zero
    // afterwards.
    const Vec3 pose = camera->GetTransform().Position();
    barrel->Kill();
    t.Frames(2);
    EXPECT_TRUE(Feedback().Shaking());
    EXPECT_GT(camera->shakeOffset.SqrLength(), 0);
    EXPECT_TRUE(camera->GetTransform().Position() == pose);  // the drawing camera did not move
    t.Frames(60);
    EXPECT_FALSE(Feedback().Shaking());
    EXPECT_TRUE(camera->shakeOffset == Vec3(0, 0, 0));
}

// Start() is not used here, because the auto player plays the level from loading to its result.
TEST_F(Hits, BulletsThatLandThrowSparksInAPlayedLevel) {
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    Autoplay::AutoPlayer player(t.engine());
    std::optional<Autoplay::LevelResult> result;
    // Counts frames with at least one spark, not sparks: three sparks in one frame add 1.
    int sparkFrames = 0;
    for (int frame = 0; frame < 60 * 150 && !result; ++frame) {
        player.BeforeFrame();
        t.Frame();
        result = player.TakeResult();
        bool spark = false;
        for (auto* o : t.scene().FindAll<Quillway::Platform::ParticleSystem>())
            if (o->Object().Name().find("HitSpark") != std::string::npos) spark = true;
        sparkFrames += spark;
    }
    // The result is tested for presence first, since running out of frames leaves it empty.
    ASSERT_TRUE(result && result->Won());
    EXPECT_GT(sparkFrames, 0);
}
