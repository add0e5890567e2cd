/*
 * Lists the root's direct children in child order, clearing first so that a rerun adds no
 * duplicates.
 */
#include "car/car_trunk_place_points.h"

namespace Quillway::Car {

QW_REGISTER_BEHAVIOUR(CarTrunkPlacePoints, "Quillway.Car.CarTrunkPlacePoints");

void CarTrunkPlacePoints::Awake() {
    _placesPoints.clear();
    if (Platform::Transform* root = placePointsRoot.Get())
        for (int k = 0; k < root->ChildCount(); ++k) _placesPoints.push_back(root->Child(k));
}

}  // namespace Quillway::Car
