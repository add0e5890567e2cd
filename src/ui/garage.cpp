#include "ui/garage.h"

#include <cmath>
#include <string>

#include "flow/coin_wallet.h"
#include "model/require_config.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"
#include "platform/ui/image.h"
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
    t.Field("_boughtColor", &Garage::_boughtColor).Field("_refusedColor", &Garage::_refusedColor);
    t.Field("_dimmedAlpha", &Garage::_dimmedAlpha);
    t.Method("BuyArmour", &Garage::BuyArmour).Method("BuyFireRate", &Garage::BuyFireRate);
}

void Garage::Start() {
    if (_message) _message->Object().SetActive(false);
    Refresh();
}

void Garage::TakeFaces() {
    _facesTaken = true;
    // The label sits on its button: both dim together.
    Text* labels[2] = {_armourLabel.Get(), _fireRateLabel.Get()};
    for (int i = 0; i < 2; ++i) {
        Face& f = _faces[i];
        f.label = labels[i];
        if (!labels[i]) continue;
        f.labelColor = labels[i]->color;
        Transform* parent = labels[i]->GetTransform().Parent();
        f.button = parent ? parent->Owner().GetComponent<Image>() : nullptr;
        if (f.button) f.buttonColor = f.button->color;
    }
}

void Garage::Update() {
    if (_messageLeft <= 0) return;
    // Unscaled time lets the message expire even while game time is stopped. With 1.5 seconds and
    // frames of 0.5, the third frame reaches 0 and hides it.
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
        Say("Already at the top level", false);
        return false;
    }
    {
        // The payment and the level bought land in one write: a crash between them never costs the
        // coins without the upgrade.
        SettingsStore::Batch purchase(Engine::Current().Service<SettingsStore>());
        if (!CoinWallet::TryPay(price)) {
            Say("Not enough coins", false);
            return false;
        }
        Upgrades::SetLevel(upgrade, Upgrades::Level(*data, upgrade) + 1);
    }
    Say(upgrade == Upgrade::Armour ? "Armour upgraded!" : "Faster shooting!", true);
    return true;
}

void Garage::Say(const char* text, bool bought) {
    Refresh();
    if (!_message) return;
    _message->SetText(text);
    _message->color = bought ? _boughtColor : _refusedColor;
    _message->Object().SetActive(true);
    _messageLeft = _messageSeconds;
}

Garage::Offer Garage::OfferFor(const EconomyConfigData& data, Upgrade u, int balance) {
    const int price = Upgrades::NextPrice(data, u);
    Offer offer;
    offer.missing = price > 0 && balance < price ? price - balance : 0;
    offer.text = std::string(u == Upgrade::Armour ? "ARMOUR" : "FIRE RATE") + " " +
                 std::to_string(Upgrades::Level(data, u)) + "/" + std::to_string(data.maxUpgradeLevel) +
                 (price > 0 ? "  -  " + std::to_string(price) : "  -  MAX") + "\n";
    if (u == Upgrade::Armour) {
        offer.text += "+" + std::to_string(data.armourHealthPerLevel) + " car health";
    } else {
        const float factor = data.fireIntervalFactorPerLevel;
        const int faster = factor > 0 ? static_cast<int>(std::lround((1 / factor - 1) * 100)) : 0;
        offer.text += "+" + std::to_string(faster) + "% fire rate";
    }
    if (offer.missing > 0) offer.text += ", need " + std::to_string(offer.missing) + " more";
    return offer;
}

void Garage::Show(Face& face, const Offer& offer) {
    Text* label = face.label.Get();
    if (!label) return;
    label->SetText(offer.text);
    const float k = offer.missing > 0 ? _dimmedAlpha : 1.0f;
    label->color = {face.labelColor.r, face.labelColor.g, face.labelColor.b, face.labelColor.a * k};
    if (Image* button = face.button.Get())
        button->color = {face.buttonColor.r, face.buttonColor.g, face.buttonColor.b, face.buttonColor.a * k};
}

void Garage::Refresh() {
    const int balance = CoinWallet::Balance();
    if (_balance) _balance->SetText(std::to_string(balance));
    const EconomyConfigData* data = Quillway::Model::RequireConfig<EconomyConfigData>();
    if (!data) return;
    if (!_facesTaken) TakeFaces();
    Show(_faces[0], OfferFor(*data, Upgrade::Armour, balance));
    Show(_faces[1], OfferFor(*data, Upgrade::FireRate, balance));
}
