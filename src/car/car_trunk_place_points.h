#pragma once
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace Quillway::Car {

// The seat points of the car's trunk: the children of `placePointsRoot`, in order, as they are
// when the car is created (later changes to the children are not seen).
class CarTrunkPlacePoints : public Platform::Behaviour {
public:
    Platform::Ref<Platform::Transform> placePointsRoot;  // authored

    void Awake() override;
    const std::vector<Platform::Transform*>& PlacesPoints() const { return _placesPoints; }

    static void Describe(Platform::TypeBuilder<CarTrunkPlacePoints>& t) {
        t.Field("placePointsRoot", &CarTrunkPlacePoints::placePointsRoot);
    }

private:
    std::vector<Platform::Transform*> _placesPoints;
};

}  // namespace Quillway::Car
