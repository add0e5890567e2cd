#pragma once
#include "model/config_data_so.h"
#include "model/economy/economy_config_data.h"

namespace Quillway::Model::Economy {

// The economy's configuration asset (creation entry "Config/EconomyConfigData", default name
// "EconomyConfigData").
class EconomyConfigDataSO : public ConfigDataSO<EconomyConfigData> {
public:
    explicit EconomyConfigDataSO(EconomyConfigData data = {}) : ConfigDataSO<EconomyConfigData>(std::move(data)) {}

    static void Describe(Platform::TypeBuilder<EconomyConfigDataSO>& t);
};

}  // namespace Quillway::Model::Economy
