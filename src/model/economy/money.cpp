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

}  // namespace Quillway::Model::Economy
