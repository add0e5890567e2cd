#pragma once
#include "model/economy/economy_config_data.h"

namespace Quillway::Model::Car {
class CarConfigData;
}
namespace Quillway::Model::Character {
class AllyConfigData;
}

namespace Quillway::Model::Economy {

enum class Upgrade { Armour = 0, FireRate = 1 };

// The garage's upgrades as the store keeps them ("UpgradeArmour", "UpgradeFireRate": the level
// bought, 0 for none) and what they change in a level's own copy of the figures. The cached
// configuration assets are never changed. Prices and the armour's health follow the money rule
// (see Money): they saturate, never wrap.
class Upgrades {
public:
    static const char* Key(Upgrade upgrade);
    // The level bought, in 0..maxUpgradeLevel (a stored one outside is clamped, see Money::Stored).
    static int Level(const EconomyConfigData& data, Upgrade upgrade);
    static void SetLevel(Upgrade upgrade, int level);
    // The price of the next level; 0 once the last level is bought.
    static int NextPrice(const EconomyConfigData& data, Upgrade upgrade);
    // Called at level start on the level's copies.
    static void ApplyTo(const EconomyConfigData& data, Car::CarConfigData& car, Character::AllyConfigData& ally);
};

}  // namespace Quillway::Model::Economy
