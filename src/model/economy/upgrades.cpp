/*
 * Reads and writes bought levels in the settings store and turns them into prices and level
 * figures. Nothing is cached here, so each call sees the stored value.
 */
#include "model/economy/upgrades.h"

#include <algorithm>
#include <cmath>

#include "model/car/car_config_data.h"
#include "model/character/ally_config_data.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

namespace Quillway::Model::Economy {

using Platform::Engine;
using Platform::SettingsStore;

// Everything but Armour maps to the fire rate key, so a new upgrade needs its own case.
const char* Upgrades::Key(Upgrade upgrade) { return upgrade == Upgrade::Armour ? "UpgradeArmour" : "UpgradeFireRate"; }

int Upgrades::Level(Upgrade upgrade) {
    return std::max(0, Engine::Current().Service<SettingsStore>().GetInt(Key(upgrade)));
}

void Upgrades::SetLevel(Upgrade upgrade, int level) {
    Engine::Current().Service<SettingsStore>().SetInt(Key(upgrade), level);
}

int Upgrades::NextPrice(const EconomyConfigData& data, Upgrade upgrade) {
    const int level = Level(upgrade);
    if (level >= data.maxUpgradeLevel) return 0;
    // With armourPrice 40 and level 2 bought, the third costs 40 * 3 = 120.
    return (upgrade == Upgrade::Armour ? data.armourPrice : data.fireRatePrice) * (level + 1);
}

void Upgrades::ApplyTo(const EconomyConfigData& data, Car::CarConfigData& car, Character::AllyConfigData& ally) {
    // Caps levels saved under a higher maximum.
    const int armour = std::min(Level(Upgrade::Armour), data.maxUpgradeLevel);
    const int fireRate = std::min(Level(Upgrade::FireRate), data.maxUpgradeLevel);
    car.health += armour * data.armourHealthPerLevel;
    // Two levels at 0.75 give 0.5625 of the interval.
    const float factor = std::pow(data.fireIntervalFactorPerLevel, static_cast<float>(fireRate));
    ally.randomFireRate = ally.randomFireRate * factor;
}

}  // namespace Quillway::Model::Economy
