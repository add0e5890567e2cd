#pragma once
#include "model/car/car_config_data.h"
#include "model/config_data_so.h"

namespace Quillway::Model::Car {

// The car's configuration asset (creation entry "Config/CarData", default name "CarData").
class CarConfigDataSO : public ConfigDataSO<CarConfigData> {
public:
    explicit CarConfigDataSO(CarConfigData data = {}) : ConfigDataSO<CarConfigData>(std::move(data)) {}

    static void Describe(Platform::TypeBuilder<CarConfigDataSO>& t);
};

}  // namespace Quillway::Model::Car
