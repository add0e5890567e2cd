/*
 * Binds the car's tuning record to a creatable asset, adding just the creation entry and
 * registered name to the shared base.
 */
#include "model/car/car_config_data_so.h"

namespace Quillway::Model::Car {

void CarConfigDataSO::Describe(Platform::TypeBuilder<CarConfigDataSO>& t) {
    t.Base<ConfigDataSO<CarConfigData>>().Entry("Config/CarData", "CarData");
    NameConcreteClass<CarConfigDataSO>();
}

QW_REGISTER_ASSET(CarConfigDataSO, "Quillway.Model.Car.CarConfigDataSO");

}  // namespace Quillway::Model::Car
