#pragma once
#include "model/car/car_config_data.h"
#include "model/config_data_so.h"

namespace Quillway::Model::Car {

// The car's configuration asset (registered in model/config_asset_registry.cpp).
class CarConfigDataSO : public ConfigDataSO<CarConfigData> {
public:
    explicit CarConfigDataSO(CarConfigData data = {}) : ConfigDataSO<CarConfigData>(std::move(data)) {}
};

}  // namespace Quillway::Model::Car
