#include "model/economy/economy_config_data.h"

#include "model/economy/money.h"

namespace Quillway::Model::Economy {

int EconomyConfigData::Payout(int kills, bool won) const {
    return Money::Sum(Money::Times(kills, coinsPerKill), won ? winBonus : 0);
}

void EconomyConfigData::Describe(Platform::TypeBuilder<EconomyConfigData>& t) {
    // Bounded so that a top level's price (at most ten times the price) and the armour's health
    // stay far inside the store's 32-bit integers; a figure beyond is a slip, not a design.
    t.Field("coinsPerKill", &EconomyConfigData::coinsPerKill)
        .Range(0, 1000000)
        .Field("winBonus", &EconomyConfigData::winBonus)
        .Range(0, 1000000)
        .Field("maxUpgradeLevel", &EconomyConfigData::maxUpgradeLevel)
        .Range(0, 10)
        .Field("armourPrice", &EconomyConfigData::armourPrice)
        .Range(1, 100000000)
        .Field("armourHealthPerLevel", &EconomyConfigData::armourHealthPerLevel)
        .Range(0, 1000)
        .Field("fireRatePrice", &EconomyConfigData::fireRatePrice)
        .Range(1, 100000000)
        // Near 0 the allies would fire every frame; above 1 an upgrade would slow them.
        .Field("fireIntervalFactorPerLevel", &EconomyConfigData::fireIntervalFactorPerLevel)
        .Range(0.05f, 1);
}

QW_REGISTER_RECORD(EconomyConfigData, "Quillway.Model.Economy.EconomyConfigData");

}  // namespace Quillway::Model::Economy
