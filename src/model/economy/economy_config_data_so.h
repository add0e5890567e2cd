#pragma once
#include "model/config_data_so.h"
#include "model/economy/economy_config_data.h"

namespace Quillway::Model::Economy {

// The economy's configuration asset (registered in model/config_asset_registry.cpp).
class EconomyConfigDataSO : public ConfigDataSO<EconomyConfigData> {
public:
    explicit EconomyConfigDataSO(EconomyConfigData data = {}) : ConfigDataSO<EconomyConfigData>(std::move(data)) {}
};

}  // namespace Quillway::Model::Economy
