#include "flow/coin_wallet.h"

#include "model/economy/money.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;
using Quillway::Model::Economy::Money;

int CoinWallet::Balance() {
    return Money::Stored(Engine::Current().Service<SettingsStore>(), kKey, static_cast<int>(Money::kMax));
}

void CoinWallet::UseMoney(int count) {
    Engine::Current().Service<SettingsStore>().SetInt(kKey, Money::Sum(Balance(), count));
}

bool CoinWallet::CanPayPrice(int price) { return Balance() >= price; }

bool CoinWallet::TryPay(int price) {
    if (!CanPayPrice(price)) return false;
    UseMoney(-price);
    return true;
}
