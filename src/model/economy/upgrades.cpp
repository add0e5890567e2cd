#include "model/economy/upgrades.h"

#include <cmath>

#include "model/car/car_config_data.h"
#include "model/character/ally_config_data.h"
#include "model/economy/money.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

namespace Quillway::Model::Economy {

using Platform::Engine;
using Platform::SettingsStore;

// Everything but Armour maps to the fire rate key, so a new upgrade needs its own case.
const char* Upgrades::Key(Upgrade upgrade) { return upgrade == Upgrade::Armour ? "UpgradeArmour" : "UpgradeFireRate"; }

int Upgrades::Level(const EconomyConfigData& data, Upgrade upgrade) {
    return Money::Stored(Engine::Current().Service<SettingsStore>(), Key(upgrade), data.maxUpgradeLevel);
}

void Upgrades::SetLevel(Upgrade upgrade, int level) {
    Engine::Current().Service<SettingsStore>().SetInt(Key(upgrade), level);
}

int Upgrades::NextPrice(const EconomyConfigData& data, Upgrade upgrade) {
    const int level = Level(data, upgrade);
    if (level >= data.maxUpgradeLevel) return 0;
    return Money::Times(upgrade == Upgrade::Armour ? data.armourPrice : data.fireRatePrice, level + 1);
}

void Upgrades::ApplyTo(const EconomyConfigData& data, Car::CarConfigData& car, Character::AllyConfigData& ally) {
    const int armour = Level(data, Upgrade::Armour);
    const int fireRate = Level(data, Upgrade::FireRate);
    car.health = Money::Sum(car.health, Money::Times(armour, data.armourHealthPerLevel));
    const float factor = std::pow(data.fireIntervalFactorPerLevel, static_cast<float>(fireRate));
    ally.randomFireRate = ally.randomFireRate * factor;
}

}  // namespace Quillway::Model::Economy
