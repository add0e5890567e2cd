#pragma once
#include "platform/core/event.h"
#include "platform/math/quat.h"

namespace Quillway::Platform {
class Collider;
class Transform;
}  // namespace Quillway::Platform

namespace Quillway::Car {

// What the car's trunk needs from anything it seats (in the game: allies).
class IPickupable {
public:
    virtual ~IPickupable() = default;
    // The current world rotation; later passengers copy the first one's.
    virtual Quat Rotation() const = 0;
    // The physics collider that must stop colliding with the car's own colliders once seated.
    virtual Platform::Collider* Collider() const = 0;
    // Raised with the passenger itself when it dies.
    virtual Platform::Event<IPickupable*>& Destroyed() = 0;
    // Raised, while seated, with every damage amount it takes instead of losing health.
    virtual Platform::Event<int>& Damaged() = 0;
    // Refused by the trunk: the passenger-to-be disposes of itself.
    virtual void Utilize() = 0;
    // Lost with the car: the passenger must die and raise Destroyed.
    virtual void Lose() = 0;
    // Seated: stay at `point` (it moves with the car) with `rotation`, pass damage on, ignore kills.
    virtual void PickUp(Platform::Transform& point, Quat rotation) = 0;
};

}  // namespace Quillway::Car
