/*
 * Publishes the car's tuning to the reflection layer, field by field in declaration order, with
 * bounds on those values that need them. The designer notes are listed beside the figures they
 * explain, so both belong to the described record.
 */
#include "model/car/car_config_data.h"

namespace Quillway::Model::Car {

void CarConfigData::Describe(Platform::TypeBuilder<CarConfigData>& t) {
    // Range and AtLeast qualify the Field just before them, so a new field must go after the
    // bound, not between the two. Health, 15 by default, has a floor of 1, whereas knockDamage may
    // be 0.
    t.Field("speedMax", &CarConfigData::speedMax)
        .Range(0, 1000)
        .Field("speedMaxToLevelExitPointDescription", &CarConfigData::speedMaxToLevelExitPointDescription)
        .Field("speedMaxToLevelExitPoint", &CarConfigData::speedMaxToLevelExitPoint)
        .Range(0, 1000)
        .Field("minimumDistanceToFollowDescription", &CarConfigData::minimumDistanceToFollowDescription)
        .Field("minimumDistanceToFollow", &CarConfigData::minimumDistanceToFollow)
        .Range(0, 1000)
        .Field("rotationSmooth", &CarConfigData::rotationSmooth)
        .Field("health", &CarConfigData::health)
        .AtLeast(1)
        .Field("knockDamageDescription", &CarConfigData::knockDamageDescription)
        .Field("knockDamage", &CarConfigData::knockDamage)
        .AtLeast(0)
        .Field("finishPointSmoothAlignmentDescription", &CarConfigData::finishPointSmoothAlignmentDescription)
        .Field("finishPointSmoothAlignment", &CarConfigData::finishPointSmoothAlignment)
        .Field("timeToDeathInLakeDescription", &CarConfigData::timeToDeathInLakeDescription)
        .Field("timeToDeathInLake", &CarConfigData::timeToDeathInLake)
        .AtLeast(0)
        .Field("damageLayers", &CarConfigData::damageLayers)
        .Range(0, 31);
}

QW_REGISTER_RECORD(CarConfigData, "Quillway.Model.Car.CarConfigData");

}  // namespace Quillway::Model::Car
