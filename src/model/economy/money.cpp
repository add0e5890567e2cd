#include "model/economy/money.h"

#include "platform/core/log.h"
#include "platform/services/settings_store.h"

namespace Quillway::Model::Economy {

int Money::Stored(Platform::SettingsStore& store, const std::string& key, int top) {
    const int value = store.GetInt(key);
    const int kept = std::clamp(value, 0, std::max(0, top));
    if (kept == value) return value;
    Platform::Log::Warning("settings store: \"" + key + "\" holds " + std::to_string(value) + ", outside 0.." +
                           std::to_string(top) + "; clamped to " + std::to_string(kept));
    store.SetInt(key, kept);
    return kept;
}

int Wallet::Balance() const {
    return _read == Read::Checked ? Money::Stored(_store, _key, static_cast<int>(Money::kMax)) : _store.GetInt(_key);
}

void Wallet::Set(int value) const { _store.SetInt(_key, value); }

bool Wallet::TryPay(int price) const {
    if (!CanPay(price)) return false;
    Use(-price);
    return true;
}

}  // namespace Quillway::Model::Economy
