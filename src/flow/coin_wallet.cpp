/*
 * Reads and writes the balance directly in the settings store and holds no copy of it.
 */
#include "flow/coin_wallet.h"

#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

int CoinWallet::Balance() { return Engine::Current().Service<SettingsStore>().GetInt("CoinCount"); }

void CoinWallet::UseMoney(int count) {
    Engine::Current().Service<SettingsStore>().SetInt("CoinCount", Balance() + count);
}

bool CoinWallet::CanPayPrice(int price) { return Balance() >= price; }

bool CoinWallet::TryPay(int price) {
    if (!CanPayPrice(price)) return false;
    // Negated because UseMoney adds: a balance of 10 and a price of 3 leave 7.
    UseMoney(-price);
    return true;
}
