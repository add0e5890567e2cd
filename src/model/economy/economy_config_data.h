#pragma once
#include "model/i_config_data.h"
#include "platform/content/reflect.h"

namespace Quillway::Model::Economy {

// Coins earned in a level and the garage's upgrades: what a level pays, and what each upgrade
// costs and changes. Level n of an upgrade (from 1) costs n times its price.
class EconomyConfigData : public IConfigData {
public:
    int coinsPerKill = 5;
    int winBonus = 25;
    int maxUpgradeLevel = 3;
    int armourPrice = 40;
    int armourHealthPerLevel = 5;  // added to the car's health
    int fireRatePrice = 60;
    float fireIntervalFactorPerLevel = 0.75f;  // the allies' seconds between shots, times this

    // What a level pays at its end: its kills, and the bonus when won (by the money rule, Money).
    int Payout(int kills, bool won) const;

    static void Describe(Platform::TypeBuilder<EconomyConfigData>& t);
};

}  // namespace Quillway::Model::Economy
