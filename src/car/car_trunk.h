#pragma once
#include <vector>

#include "car/i_car_trunk.h"
#include "car/i_pickupable.h"
#include "platform/core/ref.h"

namespace Quillway::Car {

class CarTrunkPlacePoints;

// Seats the allies that touch the car, from the last seat point toward the first, and passes
// their damage on to the car. A seat once taken is never handed out again, even after its
// passenger died; when every seat has been taken, or the trunk is closed, a passenger-to-be is
// disposed of. Owned by the car presenter.
class CarTrunk : public ICarTrunk {
public:
    CarTrunk(CarTrunkPlacePoints* placePoints, std::vector<Platform::Collider*> bodyColliders);
    ~CarTrunk() override;
    CarTrunk(const CarTrunk&) = delete;
    CarTrunk& operator=(const CarTrunk&) = delete;

    Platform::Event<int>& PassengerDamaged() override { return _passengerDamaged; }
    void AddPassengerToFreePlace(IPickupable* pickupable) override;
    void LosePassengers() override;
    void SetPickupableState(bool state) override { _pickupable = state; }

    int PassengerCount() const { return static_cast<int>(_passengers.size()); }

private:
    int FreePlaces() const;
    void OnPassengerDestroyed(IPickupable* pickupable);
    void OnPassangerDamaged(int damage);

    CarTrunkPlacePoints* _placePoints;
    // Refs, because a passenger's object may be removed while it still holds its seat.
    std::vector<Platform::Ref<IPickupable>> _passengers;
    bool _pickupable = true;
    std::vector<Platform::Collider*> _bodyColliders;
    Platform::Event<int> _passengerDamaged;
};

}  // namespace Quillway::Car
