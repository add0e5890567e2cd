#include "model/car/car_config_data.h"

namespace Quillway::Model::Car {

void CarConfigData::Describe(Platform::TypeBuilder<CarConfigData>& t) {
    t.Field("speedMax", &CarConfigData::speedMax)
        .Field("speedMaxToLevelExitPointDescription", &CarConfigData::speedMaxToLevelExitPointDescription)
        .Field("speedMaxToLevelExitPoint", &CarConfigData::speedMaxToLevelExitPoint)
        .Field("minimumDistanceToFollowDescription", &CarConfigData::minimumDistanceToFollowDescription)
        .Field("minimumDistanceToFollow", &CarConfigData::minimumDistanceToFollow)
        .Field("rotationSmooth", &CarConfigData::rotationSmooth)
        .Field("health", &CarConfigData::health)
        .Field("knockDamageDescription", &CarConfigData::knockDamageDescription)
        .Field("knockDamage", &CarConfigData::knockDamage)
        .Field("finishPointSmoothAlignmentDescription", &CarConfigData::finishPointSmoothAlignmentDescription)
        .Field("finishPointSmoothAlignment", &CarConfigData::finishPointSmoothAlignment)
        .Field("timeToDeathInLakeDescription", &CarConfigData::timeToDeathInLakeDescription)
        .Field("timeToDeathInLake", &CarConfigData::timeToDeathInLake)
        .Field("damageLayers", &CarConfigData::damageLayers);
}

QW_REGISTER_RECORD(CarConfigData, "Quillway.Model.Car.CarConfigData");

}  // namespace Quillway::Model::Car
