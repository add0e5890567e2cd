#pragma once
#include "platform/core/event.h"

namespace Quillway::Car {

class IPickupable;

// The car's trunk as the car presenter drives it.
class ICarTrunk {
public:
    virtual ~ICarTrunk() = default;
    // Every damage amount a seated passenger reports.
    virtual Platform::Event<int>& PassengerDamaged() = 0;
    // Called for every contact of the car; `pickupable` may be empty.
    virtual void AddPassengerToFreePlace(IPickupable* pickupable) = 0;
    virtual void LosePassengers() = 0;
    virtual void SetPickupableState(bool state) = 0;
};

}  // namespace Quillway::Car
