/*
 * Tests how the trunk hands out seats, passes on damage and lets its passengers go. Fake
 * passengers write each request to a log, and the trunk is built with no car colliders, so physics
 * plays no part. The tests own the passengers and give the trunk plain pointers; one test destroys
 * a passenger while it still holds a seat. Seats are filled from the last to the first, which is
 * why the expected logs count downwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "car/car_trunk.h"
#include "car/car_trunk_place_points.h"
#include "platform/core/scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Car::CarTrunk;
using Quillway::Car::CarTrunkPlacePoints;
using Quillway::Car::IPickupable;

namespace {

// A passenger that records what the trunk asks of it.
class FakePassenger : public Platform::Object, public IPickupable {
public:
    FakePassenger(std::string n, Quat r, std::vector<std::string>* log) : name(std::move(n)), rotation(r), log_(log) {}
    Quat Rotation() const override { return rotation; }
    Platform::Collider* Collider() const override { return nullptr; }
    Event<IPickupable*>& Destroyed() override { return destroyed; }
    Event<int>& Damaged() override { return damaged; }
    void Utilize() override { log_->push_back(name + ".Utilize"); }
    // The event fires inside Lose, so a trunk still subscribed at that moment is called back in
    // the middle of LosePassengers.
    void Lose() override {
        log_->push_back(name + ".Lose");
        destroyed.Raise(this);
    }
    void PickUp(Transform& point, Quat r) override {
        seat = &point;
        seatRotation = r;
        log_->push_back(name + ".PickUp " + point.Owner().Name());
    }

    std::string name;
    Quat rotation;
    Transform* seat = nullptr;
    // All zeros is not a rotation, so a passenger that was never seated does not start out with
    // the identity some tests expect.
    Quat seatRotation{0, 0, 0, 0};
    Event<IPickupable*> destroyed;
    Event<int> damaged;

private:
    std::vector<std::string>* log_;
};

struct TrunkFixture {
    Testing::TestEngine t;
    Scene& scene = t.NewScene("Trunk");
    SceneObject& car = scene.CreateObject("Car");
    std::vector<std::string> log;
    // Declared last and so destroyed first, while the scene holding its seat points still exists.
    std::unique_ptr<CarTrunk> trunk;

    explicit TrunkFixture(int seats) {
        auto& root = scene.CreateObject("Seats", &car.GetTransform());
        for (int i = 0; i < seats; ++i) scene.CreateObject("Seat" + std::to_string(i), &root.GetTransform());
        // Added after the seats exist, so its creation step sees them.
        auto& points = car.AddComponent<CarTrunkPlacePoints>();
        points.placePointsRoot = &root.GetTransform();
        // The root is assigned only after AddComponent has returned, so Awake is run by hand to
        // collect the seats under it.
        points.Awake();
        trunk = std::make_unique<CarTrunk>(&points, std::vector<Collider*>{});
    }
    std::unique_ptr<FakePassenger> Passenger(const std::string& name, Quat rotation = Quat::Identity()) {
        return std::make_unique<FakePassenger>(name, rotation, &log);
    }
};

// Compares by angle with a small tolerance, because rotations built from Euler angles need not
// match bit for bit.
bool SameRotation(Quat a, Quat b) { return Quat::Angle(a, b) < 1e-3f; }

}  // namespace

TEST(CarTrunk, SeatsFromTheLastSeatWithTheFirstPassengersRotationAndDisposesOfTheRest) {
    TrunkFixture f(3);
    auto a = f.Passenger("A", Quat::Euler(0, 40, 0));
    auto b = f.Passenger("B");
    auto c = f.Passenger("C");
    auto d = f.Passenger("D");
    f.trunk->AddPassengerToFreePlace(a.get());
    a->rotation = Quat::Euler(0, 75, 0);  // turned while seated: read when the next one sits down
    f.trunk->AddPassengerToFreePlace(b.get());
    a->rotation = Quat::Euler(0, 90, 0);
    f.trunk->AddPassengerToFreePlace(c.get());
    f.trunk->AddPassengerToFreePlace(d.get());
    // The trunk is full by now, yet A is not disposed of as D was: a passenger already seated is
    // recognised before the lack of seats counts.
    f.trunk->AddPassengerToFreePlace(a.get());  // a second touch of a seated one
    f.trunk->AddPassengerToFreePlace(nullptr);
    EXPECT_EQ(f.log, (std::vector<std::string>{"A.PickUp Seat2", "B.PickUp Seat1", "C.PickUp Seat0", "D.Utilize"}));
    // A came with a yaw of 40 but is seated with identity, as nobody sat there before it. B gets
    // A's yaw at that moment, 75, and C gets 90: the first passenger is the reference, not the
    // latest one.
    EXPECT_TRUE(SameRotation(a->seatRotation, Quat::Identity()));
    EXPECT_TRUE(SameRotation(b->seatRotation, Quat::Euler(0, 75, 0)));
    EXPECT_TRUE(SameRotation(c->seatRotation, Quat::Euler(0, 90, 0)));
    EXPECT_EQ(d->seat, nullptr);
}

TEST(CarTrunk, ACarWithoutSeatsDisposesOfEveryone) {
    TrunkFixture f(0);
    auto a = f.Passenger("A");
    f.trunk->AddPassengerToFreePlace(a.get());
    EXPECT_EQ(f.log, std::vector<std::string>{"A.Utilize"});
}

TEST(CarTrunk, SeatedDamageIsPassedOnAndLosingKillsEveryPassengerOnce) {
    TrunkFixture f(3);
    std::vector<int> passed;
    f.trunk->PassengerDamaged().Subscribe(&passed, 0, [&](int d) { passed.push_back(d); });
    auto a = f.Passenger("A");
    auto b = f.Passenger("B");
    f.trunk->AddPassengerToFreePlace(a.get());
    f.trunk->AddPassengerToFreePlace(b.get());
    // Raised in the opposite order to the seating, so {1, 3} shows that damage is passed on as it
    // happens, with its amount unchanged.
    b->damaged.Raise(1);
    a->damaged.Raise(3);
    EXPECT_EQ(passed, (std::vector<int>{1, 3}));

    f.log.clear();
    f.trunk->LosePassengers();
    // Passengers are lost in the order they sat down.
    EXPECT_EQ(f.log, (std::vector<std::string>{"A.Lose", "B.Lose"}));
    EXPECT_FALSE(a->destroyed.HasSubscribers());  // the trunk stops listening to the dead
    EXPECT_EQ(f.trunk->PassengerCount(), 0);
    f.log.clear();
    f.trunk->LosePassengers();  // empty: nothing
    EXPECT_TRUE(f.log.empty());
}

TEST(CarTrunk, ADeadPassengerKeepsItsSeat) {
    TrunkFixture f(2);
    auto a = f.Passenger("A");
    auto b = f.Passenger("B");
    auto c = f.Passenger("C");
    f.trunk->AddPassengerToFreePlace(a.get());
    // A dies without leaving. Were its seat freed, C would find a place; instead B takes Seat0 and
    // C is disposed of.
    a->destroyed.Raise(a.get());
    f.trunk->AddPassengerToFreePlace(b.get());
    f.trunk->AddPassengerToFreePlace(c.get());
    EXPECT_EQ(f.log, (std::vector<std::string>{"A.PickUp Seat1", "B.PickUp Seat0", "C.Utilize"}));
}

TEST(CarTrunk, AGoneFirstPassengerCountsAsIdentityRotation) {
    TrunkFixture f(2);
    auto a = f.Passenger("A", Quat::Euler(0, 40, 0));
    auto b = f.Passenger("B");
    f.trunk->AddPassengerToFreePlace(a.get());
    // The destroyed event is not raised here, so the trunk gets no notice. A's yaw of 40 must no
    // longer be used, and B takes the next seat rather than A's.
    a.reset();  // its object is gone while it holds its seat
    f.trunk->AddPassengerToFreePlace(b.get());
    EXPECT_TRUE(SameRotation(b->seatRotation, Quat::Identity()));
    EXPECT_EQ(f.log.back(), "B.PickUp Seat0");
}

TEST(CarTrunk, AClosedTrunkDisposesOfPassengersAndIgnoresEmptyContacts) {
    TrunkFixture f(3);
    f.trunk->SetPickupableState(false);
    auto a = f.Passenger("A");
    f.trunk->AddPassengerToFreePlace(nullptr);
    // All three seats are free, so it is the closed state alone that turns A away. The null before
    // it leaves no entry.
    f.trunk->AddPassengerToFreePlace(a.get());
    EXPECT_EQ(f.log, std::vector<std::string>{"A.Utilize"});
    EXPECT_EQ(f.trunk->PassengerCount(), 0);
}
