#include "ui/garage.h"

#include <string>

#include "flow/coin_wallet.h"
#include "model/require_config.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text.h"

using namespace Quillway::Platform;
using Quillway::Model::Economy::EconomyConfigData;
using Quillway::Model::Economy::Upgrade;
using Quillway::Model::Economy::Upgrades;

QW_REGISTER_BEHAVIOUR(Garage, "Garage");

void Garage::Describe(TypeBuilder<Garage>& t) {
    t.Field("_balance", &Garage::_balance).Field("_armourLabel", &Garage::_armourLabel);
    t.Field("_fireRateLabel", &Garage::_fireRateLabel).Field("_message", &Garage::_message);
    t.Field("_messageSeconds", &Garage::_messageSeconds);
    t.Method("BuyArmour", &Garage::BuyArmour).Method("BuyFireRate", &Garage::BuyFireRate);
}

void Garage::Start() {
    if (_message) _message->Object().SetActive(false);
    Refresh();
}

void Garage::Update() {
    if (_messageLeft <= 0) return;
    _messageLeft -= Time::UnscaledDeltaTime();
    if (_messageLeft <= 0 && _message) _message->Object().SetActive(false);
}

void Garage::BuyArmour() { Buy(Upgrade::Armour); }
void Garage::BuyFireRate() { Buy(Upgrade::FireRate); }

bool Garage::Buy(Upgrade upgrade) {
    const EconomyConfigData* data = Quillway::Model::RequireConfig<EconomyConfigData>();
    if (!data) return false;
    const int price = Upgrades::NextPrice(*data, upgrade);
    if (price <= 0) {
        Say("Already at the top level");
        return false;
    }
    {
        // The payment and the level bought land in one write: a crash between them never costs the
        // coins without the upgrade.
        SettingsStore::Batch purchase(Engine::Current().Service<SettingsStore>());
        if (!CoinWallet::TryPay(price)) {
            Say("Not enough coins");
            return false;
        }
        Upgrades::SetLevel(upgrade, Upgrades::Level(*data, upgrade) + 1);
    }
    Say(upgrade == Upgrade::Armour ? "Armour upgraded!" : "Faster shooting!");
    return true;
}

void Garage::Say(const char* text) {
    Refresh();
    if (!_message) return;
    _message->SetText(text);
    _message->Object().SetActive(true);
    _messageLeft = _messageSeconds;
}

void Garage::Refresh() {
    if (_balance) _balance->SetText(std::to_string(CoinWallet::Balance()));
    const EconomyConfigData* data = Quillway::Model::RequireConfig<EconomyConfigData>();
    if (!data) return;
    auto label = [&](const char* name, Upgrade u) {
        const int price = Upgrades::NextPrice(*data, u);
        return std::string(name) + " " + std::to_string(Upgrades::Level(*data, u)) + "/" +
               std::to_string(data->maxUpgradeLevel) + (price > 0 ? "  -  " + std::to_string(price) : "  -  MAX");
    };
    if (_armourLabel) _armourLabel->SetText(label("ARMOUR", Upgrade::Armour));
    if (_fireRateLabel) _fireRateLabel->SetText(label("FIRE RATE", Upgrade::FireRate));
}
