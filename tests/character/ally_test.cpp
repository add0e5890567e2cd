/*
 * Takes allies built from the shipped templates through waiting, running to the car, riding in it
 * and leaving the scene. Each test builds its own AllyScene, whose constructor places the ground
 * and the car and keeps the car's body target, and whose Ally helper hands out allies that are
 * initialised but paused. An ally has to go through Release before it acts, so the tests that need
 * a live one call it after spawning. Frames are stepped by hand, and the results are read between
 * them.
 */
#include <gtest/gtest.h>

#include "car/car_presenter.h"
#include "character/ally_presenter.h"
#include "character/ally_state_controller.h"
#include "character/body_targer.h"
#include "character/shooting_system.h"
#include "combat/i_health_system.h"
#include "model/car/car_config_data.h"
#include "model/character/ally_config_data.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Character::AllyPresenter;

namespace {

// The shipped car and ally templates on the shipped ground, set up as the level root does.
struct AllyScene {
    // The engine has to stay the first member: members are initialised in declaration order, and
    // the scene below is created from it.
    Testing::TestEngine t;
    Scene& scene = t.NewScene("Allies");
    Model::Car::CarConfigData carData;
    Model::Character::AllyConfigData allyData;
    Car::CarPresenter* car = nullptr;
    Transform* bodyTarget = nullptr;

    AllyScene() {
        Instantiate("templates/level/ground", {0, 0, 20});
        car = Instantiate("templates/car/car", {0, 0.05f, 0})->GetComponent<Car::CarPresenter>();
        carData.speedMax = 6;
        car->Init(carData);
        bodyTarget = car->Object().GetComponent<Character::BodyTarger>()->TargetPoint();
        // Both ends of the range are equal, which leaves one possible fire interval. The last test
        // widens the range to get differing ones.
        allyData.randomFireRate = {0.5f, 0.5f};
    }
    SceneObject* Instantiate(const char* path, Vec3 at, Quat rot = Quat::Identity()) {
        std::vector<LoadError> errors;
        const Template* tpl = t.engine().Content().LoadTemplate(path, errors);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().ToString());
        return tpl ? scene.Instantiate(*tpl, at, rot) : nullptr;
    }
    AllyPresenter* Ally(Vec3 at) {
        auto* ally =
            Instantiate("templates/characters/ally", at, Quat::Euler(0, 180, 0))->GetComponent<AllyPresenter>();
        ally->Init(allyData, bodyTarget, nullptr, nullptr);
        // The pause follows Init at once, so the ally stays put during the frames a test steps
        // before it calls Release.
        ally->PauseAI();
        return ally;
    }
    void Release(AllyPresenter* ally) {
        ally->OnCarPathCreated();
        ally->UnpauseAI();
    }
};

}  // namespace

TEST(Ally, RunsToThePassingCarAndTakesTheLastFreeSeat) {
    AllyScene s;
    // The car drives along z from 0 towards 30, so it passes this ally at z 12 with 3 units
    // between them sideways.
    AllyPresenter* ally = s.Ally({3, 0.05f, 12});
    s.t.Frames(5);
    s.Release(ally);
    s.car->MoveTowardsPath({{0, 0.05f, 30}}, s.carData.speedMax);
    // Stops at the frame of the pick-up or after 600 frames, so a missed pick-up fails on the
    // assertion below instead of looping forever.
    for (int i = 0; i < 600 && !ally->IsPickUpped(); ++i) s.t.Frame();
    ASSERT_TRUE(ally->IsPickUpped());
    // Four seats: the first passenger sits on the last one, and rides along.
    Transform* seat = s.car->Object().GetTransform().Find("Seats/Seat3");
    ASSERT_NE(seat, nullptr);
    s.t.Frames(10);
    EXPECT_LT(Distance(ally->GetTransform().Position(), seat->Position()), 0.05f);
}

TEST(Ally, SeatedAllyPassesHitsToTheCarAndIgnoresKills) {
    AllyScene s;
    AllyPresenter* ally = s.Ally({0, 0.05f, 6});
    s.Release(ally);
    Transform* seat = s.car->Object().GetTransform().Find("Seats/Seat3");
    std::vector<int> passed;
    ally->Damaged().Subscribe(&passed, 0, [&](int d) { passed.push_back(d); });
    ally->PickUp(*seat, Quat::Identity());
    // Read after the pick-up, so the comparison below covers just the seated time: the hit of 5
    // goes to the subscriber and is not taken off the ally's own health.
    int health = ally->GetHealthSystem()->Health();
    ally->TakeDamage(5);
    ally->Kill();
    EXPECT_EQ(passed, std::vector<int>{5});
    EXPECT_EQ(ally->GetHealthSystem()->Health(), health);
    EXPECT_FALSE(ally->Object().IsDestroyed());
}

TEST(Ally, LoseDiesWithEventUtilizeVanishesSilently) {
    AllyScene s;
    AllyPresenter* lost = s.Ally({2, 0.05f, 6});
    AllyPresenter* utilized = s.Ally({-2, 0.05f, 6});
    s.Release(lost);
    s.Release(utilized);
    int destroyedEvents = 0;
    lost->Destroyed().Subscribe(&destroyedEvents, 0, [&](Car::IPickupable*) { ++destroyedEvents; });
    utilized->Destroyed().Subscribe(&destroyedEvents, 1, [&](Car::IPickupable*) { ++destroyedEvents; });
    lost->Lose();
    utilized->Utilize();
    // Both allies feed one counter, so a total of 1 means that one of the two left without raising
    // the event.
    EXPECT_EQ(destroyedEvents, 1);
    s.t.Frame();
    // The lost ally left a decal and an effect behind; the utilized one left nothing.
    EXPECT_EQ(s.scene.FindObject("Ally"), nullptr);
    EXPECT_NE(s.scene.FindObject("Decal"), nullptr);
}

TEST(Ally, DoesNothingBeforeReleaseAndDrawsItsOwnFireInterval) {
    AllyScene s;
    s.allyData.randomFireRate = {0.2f, 2.0f};
    AllyPresenter* a = s.Ally({2, 0.05f, 40});
    AllyPresenter* b = s.Ally({-2, 0.05f, 40});
    EXPECT_NE(a->GetShootingSystem()->FireRate(), b->GetShootingSystem()->FireRate());
    a->GetHealthSystem()->Kill();  // not yet released: nothing listens for the death
    s.t.Frames(3);
    EXPECT_FALSE(a->Object().IsDestroyed());
    EXPECT_FALSE(a->IsActiveAndEnabled());
}
