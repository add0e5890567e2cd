#include "model/economy/economy_config_data.h"

#include "model/economy/economy_config_data_so.h"

namespace Quillway::Model::Economy {

void EconomyConfigData::Describe(Platform::TypeBuilder<EconomyConfigData>& t) {
    t.Field("coinsPerKill", &EconomyConfigData::coinsPerKill)
        .Field("winBonus", &EconomyConfigData::winBonus)
        .Field("maxUpgradeLevel", &EconomyConfigData::maxUpgradeLevel)
        .Field("armourPrice", &EconomyConfigData::armourPrice)
        .Field("armourHealthPerLevel", &EconomyConfigData::armourHealthPerLevel)
        .Field("fireRatePrice", &EconomyConfigData::fireRatePrice)
        .Field("fireIntervalFactorPerLevel", &EconomyConfigData::fireIntervalFactorPerLevel);
}

QW_REGISTER_RECORD(EconomyConfigData, "Quillway.Model.Economy.EconomyConfigData");

void EconomyConfigDataSO::Describe(Platform::TypeBuilder<EconomyConfigDataSO>& t) {
    t.Base<ConfigDataSO<EconomyConfigData>>().Entry("Config/EconomyConfigData", "EconomyConfigData");
    NameConcreteClass<EconomyConfigDataSO>();
}

QW_REGISTER_ASSET(EconomyConfigDataSO, "Quillway.Model.Economy.EconomyConfigDataSO");

}  // namespace Quillway::Model::Economy
