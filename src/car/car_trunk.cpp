#include "car/car_trunk.h"

#include "car/car_trunk_place_points.h"
#include "model/game_sounds.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace Quillway::Car {

CarTrunk::CarTrunk(CarTrunkPlacePoints* placePoints, std::vector<Platform::Collider*> bodyColliders)
    : _placePoints(placePoints), _bodyColliders(std::move(bodyColliders)) {
    // Seating a passenger adds to a list that already has room for a full trunk.
    if (_placePoints) _passengers.reserve(_placePoints->PlacesPoints().size());
}

CarTrunk::~CarTrunk() {
    // Passengers may outlive the car's presenter (it is removed first at a scene switch).
    for (auto& p : _passengers)
        if (IPickupable* live = p.Get()) {
            live->Destroyed().Unsubscribe(this, &CarTrunk::OnPassengerDestroyed);
            live->Damaged().Unsubscribe(this, &CarTrunk::OnPassangerDamaged);
        }
}

int CarTrunk::FreePlaces() const {
    int seats = _placePoints ? static_cast<int>(_placePoints->PlacesPoints().size()) : 0;
    return seats - static_cast<int>(_passengers.size());
}

void CarTrunk::AddPassengerToFreePlace(IPickupable* pickupable) {
    if (!_pickupable) {
        if (pickupable) pickupable->Utilize();
        return;
    }
    if (!pickupable) return;
    for (auto& p : _passengers)
        if (p.Get() == pickupable) return;
    int free = FreePlaces();
    if (free <= 0) {
        pickupable->Utilize();
        return;
    }
    // The first passenger's rotation, read now; a first passenger that is gone counts as none.
    Quat rotation = Quat::Identity();
    if (!_passengers.empty())
        if (IPickupable* first = _passengers.front().Get()) rotation = first->Rotation();
    pickupable->Destroyed().Subscribe(this, &CarTrunk::OnPassengerDestroyed);
    pickupable->Damaged().Subscribe(this, &CarTrunk::OnPassangerDamaged);
    Platform::Transform* seat = _placePoints->PlacesPoints()[free - 1];
    pickupable->PickUp(*seat, rotation);
    Platform::Audio::PlayAt(Model::GameSounds::kAllySeated, seat->Position());
    _passengers.emplace_back(pickupable);
    if (Platform::Collider* own = pickupable->Collider())
        for (Platform::Collider* body : _bodyColliders)
            if (body) Platform::Physics::IgnoreCollision(*own, *body);
}

void CarTrunk::LosePassengers() {
    // Lose() raises Destroyed, which reaches OnPassengerDestroyed while the list is still whole.
    for (size_t i = 0; i < _passengers.size(); ++i)
        if (IPickupable* p = _passengers[i].Get()) p->Lose();
    _passengers.clear();
}

void CarTrunk::OnPassengerDestroyed(IPickupable* pickupable) {
    if (pickupable) pickupable->Destroyed().Unsubscribe(this, &CarTrunk::OnPassengerDestroyed);
}

void CarTrunk::OnPassangerDamaged(int damage) { _passengerDamaged.Raise(damage); }

}  // namespace Quillway::Car
