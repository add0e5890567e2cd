/*
 * Sets up a drivable car in a small scene and records, in one list of strings, what the car does
 * to the bodies it meets. The constructor assembles the car, its seats, the death effect and a
 * floor but does not initialise the presenter, so a test can still change the config; Init must
 * then run before the car is used. Probes made through Body write to the same log as the car's own
 * destruction event, so a test can check the order of calls across both.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "car/car_presenter.h"
#include "car/car_trunk_place_points.h"
#include "car/i_pickupable.h"
#include "combat/i_damageable.h"
#include "model/car/car_config_data.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// A body that records what the car does to it: seat it, dispose of it, lose it, hurt it.
class Probe : public Platform::Behaviour, public Car::IPickupable, public Character::IDamageable {
public:
    explicit Probe(std::vector<std::string>* log = nullptr) : log_(log) {}
    Quat Rotation() const override { return GetTransform().Rotation(); }
    Platform::Collider* Collider() const override { return GetComponent<Platform::Collider>(); }
    Platform::Event<IPickupable*>& Destroyed() override { return destroyed; }
    Platform::Event<int>& Damaged() override { return damaged; }
    void Utilize() override { Add("Utilize"); }
    // The entry is written before the event is raised, so whatever a subscriber logs in reply
    // comes after it.
    void Lose() override {
        Add("Lose");
        destroyed.Raise(this);
    }
    void PickUp(Platform::Transform& point, Quat) override { Add("PickUp " + point.Owner().Name()); }
    void TakeDamage(int damage) override { Add("TakeDamage " + std::to_string(damage)); }
    void Kill() override { Add("Kill"); }

    Platform::Event<IPickupable*> destroyed;
    Platform::Event<int> damaged;

private:
    // The owner's name goes in front, so a probe on an object named Ally writes "Ally.Lose". With
    // a null log nothing is recorded.
    void Add(const std::string& what) {
        if (log_) log_->push_back(Object().Name() + "." + what);
    }
    std::vector<std::string>* log_;
};

// A damageable that is not a passenger.
class Target : public Platform::Behaviour, public Character::IDamageable {
public:
    int damageTaken = 0, kills = 0;
    void TakeDamage(int damage) override { damageTaken += damage; }
    void Kill() override { ++kills; }
};

// The car as authored: a dynamic body with a box on the PlayerCar layer, two seats, a death effect.
struct CarFixture {
    // The order of these members matters: the references below are initialised from ones declared
    // above them.
    TestEngine t;
    Platform::Scene& scene = t.NewScene("Car");
    Platform::SceneObject& car = scene.CreateObject("Car");
    Platform::SceneObject& seats = scene.CreateObject("Seats", &car.GetTransform());
    Platform::SceneObject& vfx = scene.CreateObject("DeathVFX", &car.GetTransform());
    Platform::RigidBody* body = nullptr;
    Car::CarPresenter* presenter = nullptr;
    Model::Car::CarConfigData data;
    std::vector<std::string> log;

    CarFixture() {
        car.SetLayer(9);
        car.GetTransform().SetPosition({0, 0.5f, 0});
        scene.CreateObject("Seat0", &seats.GetTransform());
        scene.CreateObject("Seat1", &seats.GetTransform());
        // Starts hidden, so that finding it active later proves that death switched it on.
        vfx.SetActive(false);
        body = &car.AddComponent<Platform::RigidBody>();
        car.AddComponent<Platform::BoxCollider>().size = {1, 1, 2};
        auto& points = car.AddComponent<Car::CarTrunkPlacePoints>();
        points.placePointsRoot = &seats.GetTransform();
        points.Awake();  // seats were added after its creation step
        presenter = &car.AddComponent<Car::CarPresenter>();
        presenter->deathVFXRoot = &vfx;
        presenter->CarDestroyed.Subscribe(this, 0, [this] { log.push_back("CarDestroyed"); });
        // A floor to drive on.
        auto& ground = scene.CreateObject("Ground");
        ground.SetLayer(7);
        ground.GetTransform().SetPosition({0, -0.5f, 20});
        ground.AddComponent<Platform::BoxCollider>().size = {40, 1, 80};
    }
    // Changes to data belong before this call, as the drowning test does with its waiting time.
    void Init() {
        t.Frame();
        presenter->Init(data);
    }
    // A body of the given layer with a box collider; static unless given a kinematic body.
    template <class B>
    B& Body(const std::string& name, int layer, Vec3 position, bool withBody = true) {
        auto& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        if (withBody) {
            auto& rb = o.AddComponent<Platform::RigidBody>();
            rb.isKinematic = true;
        }
        o.AddComponent<Platform::BoxCollider>().size = {1, 1, 1};
        // The choice has to be made at compile time: for Target, returning a Probe as B& would not
        // compile. Only probes are given the log.
        if constexpr (std::is_same_v<B, Probe>)
            return o.AddComponent<Probe>(&log);
        else
            return o.AddComponent<B>();
    }
    // The name decides the effect, not the layer or the box: the drowning test adds a second
    // trigger called Puddle and the car drives on through it.
    Platform::SceneObject& DeathTrigger(Vec3 position, Vec3 size, const std::string& name = "BottomDeathTrigger") {
        auto& o = scene.CreateObject(name);
        o.SetLayer(4);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<Platform::BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }
    int Tasks() { return scene.RunningTaskCount(presenter); }
};

}  // namespace Quillway::Testing
