#include "flow/coin_wallet.h"

#include "model/economy/money.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;
using Quillway::Model::Economy::Wallet;

namespace {

Wallet CoinsWallet() {
    return Wallet(Engine::Current().Service<SettingsStore>(), CoinWallet::kKey, Wallet::Read::Checked);
}

}  // namespace

int CoinWallet::Balance() { return CoinsWallet().Balance(); }
void CoinWallet::UseMoney(int count) { CoinsWallet().Use(count); }
bool CoinWallet::CanPayPrice(int price) { return CoinsWallet().CanPay(price); }
bool CoinWallet::TryPay(int price) { return CoinsWallet().TryPay(price); }
