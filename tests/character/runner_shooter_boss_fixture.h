#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "car/car_presenter.h"
#include "car/car_trunk_place_points.h"
#include "character/boss_giant_presenter.h"
#include "character/enemy_runner_presenter.h"
#include "character/enemy_shooter_presenter.h"
#include "character/enemy_state_controller.h"
#include "model/car/car_config_data.h"
#include "model/character/character_config_data.h"
#include "model/require_config.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// An enemy from its shipped template: its object, its presenter and its machine.
template <class Presenter, class Controller>
struct Enemy {
    using PresenterType = Presenter;
    using ControllerType = Controller;
    Platform::SceneObject* object;
    Presenter* presenter;
    Controller* controller;
};
using Runner = Enemy<Character::EnemyRunnerPresenter, Character::PluggableAI::EnemyRunnerStateController>;
using Shooter = Enemy<Character::EnemyShooterPresenter, Character::PluggableAI::EnemyShooterStateController>;
using Boss = Enemy<Character::BossGiantPresenter, Character::PluggableAI::BossGiantStateController>;

// The name of the state a machine runs, "none" without one.
template <class Controller>
std::string StateOf(const Controller& c) {
    return c.CurrentState() ? c.CurrentState()->AssetName() : "none";
}

// Records the state a machine is in, once per change.
template <class Controller>
void Track(std::vector<std::string>& seen, const Controller& c) {
    std::string s = StateOf(c);
    if (seen.empty() || seen.back() != s) seen.push_back(s);
}

// A small level built in code around the shipped enemy templates: a grass floor whose top is at
// y = 0 and a standing car (the real presenter, a kinematic box on the PlayerCar layer) with a
// body target point, as the level root would hand them to the enemies.
class EnemyArena {
public:
    EnemyArena() : scene_(&t_.NewScene("Enemies")) {
        auto& ground = scene_->CreateObject("Ground");
        ground.SetLayer(7);
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<Platform::BoxCollider>().size = {80, 1, 120};

        car_ = &scene_->CreateObject("Car");
        car_->SetLayer(9);
        auto& body = car_->AddComponent<Platform::RigidBody>();
        body.isKinematic = true;
        body.useGravity = false;
        auto& box = car_->AddComponent<Platform::BoxCollider>();
        box.size = {2, 1.2f, 4};
        box.center = {0, 0.6f, 0};
        auto& seats = scene_->CreateObject("Seats", &car_->GetTransform());
        scene_->CreateObject("Seat0", &seats.GetTransform());
        bodyTarget_ = &scene_->CreateObject("BodyTarget", &car_->GetTransform());
        bodyTarget_->GetTransform().SetLocalPosition({0, 0.8f, 0});
        auto& points = car_->AddComponent<Car::CarTrunkPlacePoints>();
        points.placePointsRoot = &seats.GetTransform();
        points.Awake();  // the seats were added after its creation step
        carPresenter_ = &car_->AddComponent<Car::CarPresenter>();
        carPresenter_->CarDestroyed.Subscribe(this, 0, [this] { ++carDestroyed; });
        carPresenter_->Init(carData);

        const auto* config = Model::RequireConfig<Model::Character::CharacterConfigData>();
        EXPECT_NE(config, nullptr) << "content/Config has no character configuration";
        if (config) characters = *config;
    }

    TestEngine& engine() { return t_; }
    Platform::Scene& scene() { return *scene_; }
    Platform::SceneObject& car() { return *car_; }
    Platform::Transform& carTransform() { return car_->GetTransform(); }
    Platform::Transform& carBodyTarget() { return bodyTarget_->GetTransform(); }
    Car::CarPresenter& carPresenter() { return *carPresenter_; }

    // A copy of a shipped template; fails the test if the template does not load.
    Platform::SceneObject& Spawn(const std::string& templatePath, Vec3 position, float yaw = 0) {
        std::vector<Platform::LoadError> errors;
        const Platform::Template* tpl = t_.engine().Content().LoadTemplate(templatePath, errors);
        for (auto& e : errors) ADD_FAILURE() << e.file << ": " << e.path << ": " << e.message;
        if (!tpl) throw std::runtime_error("template " + templatePath + " did not load");
        Platform::SceneObject* o = tpl->Instantiate(*scene_, position, Quat::Euler(0, yaw, 0));
        if (!o) throw std::runtime_error("template " + templatePath + " did not instantiate");
        return *o;
    }

    // An enemy set up as the level root does it, its AI paused: the runner and the boss aim at
    // the car's own transform, the shooter at its body target point.
    Runner SpawnRunner(Vec3 position, float yaw, const Model::Character::RunnerConfigData& data) {
        return SpawnEnemy<Runner>("templates/characters/runner", position, yaw, data, carTransform());
    }
    Shooter SpawnShooter(Vec3 position, float yaw, const Model::Character::ShooterConfigData& data) {
        return SpawnEnemy<Shooter>("templates/characters/shooter", position, yaw, data, carBodyTarget());
    }
    Boss SpawnBoss(Vec3 position, float yaw, const Model::Character::BossConfigData& data) {
        return SpawnEnemy<Boss>("templates/characters/boss_giant", position, yaw, data, carTransform());
    }

    int CountNamed(const std::string& name) const {
        int n = 0;
        for (auto& o : scene_->Objects())
            if (!o->IsDestroyed() && o->Name() == name) ++n;
        return n;
    }
    template <class T>
    int Count() const {
        return static_cast<int>(scene_->FindAll<T>(true).size());
    }

    void Frames(int n) { t_.Frames(n); }
    // Steps until `done` holds, at most `seconds` of game time; false if it never did.
    template <class F>
    bool StepUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            t_.Frame();
        }
        return done();
    }

    Model::Car::CarConfigData carData;
    Model::Character::CharacterConfigData characters;  // the shipped records, tunable per test
    int carDestroyed = 0;

private:
    template <class E, class Data>
    E SpawnEnemy(const std::string& templatePath, Vec3 position, float yaw, const Data& data,
                 Platform::Transform& target) {
        Platform::SceneObject& o = Spawn(templatePath, position, yaw);
        E e{&o, o.GetComponent<typename E::PresenterType>(), o.GetComponent<typename E::ControllerType>()};
        e.presenter->Init(data, &target);
        e.presenter->PauseAI();
        return e;
    }

    TestEngine t_;
    Platform::Scene* scene_;
    Platform::SceneObject* car_ = nullptr;
    Platform::SceneObject* bodyTarget_ = nullptr;
    Car::CarPresenter* carPresenter_ = nullptr;
};

}  // namespace Quillway::Testing
