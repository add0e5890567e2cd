#include "flow/economics.h"

#include "model/economy/money.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;
using Quillway::Model::Economy::Wallet;

QW_REGISTER_BEHAVIOUR(Economics, "Economics");

void Economics::Awake() {
    if (!_instance) _instance = this;
}

namespace {

Wallet MoneyWallet() { return Wallet(Engine::Current().Service<SettingsStore>(), "Money", Wallet::Read::AsStored); }

}  // namespace

int Economics::Money() const { return MoneyWallet().Balance(); }
void Economics::SetMoney(int value) { MoneyWallet().Set(value); }
void Economics::UseMoney(int count) { MoneyWallet().Use(count); }
bool Economics::CanPayPrice(int price) const { return MoneyWallet().CanPay(price); }
