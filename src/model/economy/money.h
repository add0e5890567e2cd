#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace Quillway::Platform {
class SettingsStore;
}

namespace Quillway::Model::Economy {

// The one rule of the game's money: balances, prices, payouts and the armour's health are counted
// in 64 bits (a product or sum of two 32-bit figures cannot wrap there) and kept in 0..kMax, what
// the store's 32-bit integers hold. Whatever the configuration says, nothing wraps: a price
// beyond the top costs the top, a balance at the top stays there.
class Money {
public:
    static constexpr std::int64_t kMax = std::numeric_limits<int>::max();

    static constexpr int Clamp(std::int64_t amount) {
        return static_cast<int>(std::clamp<std::int64_t>(amount, 0, kMax));
    }
    // a + b (b may be negative, a payment), and count times each, clamped.
    static constexpr int Sum(int a, int b) { return Clamp(std::int64_t{a} + b); }
    static constexpr int Times(int count, int each) { return Clamp(std::int64_t{count} * each); }

    // A stored figure read back in 0..top. One outside (a negative balance, a level above the top,
    // from an edited or older store) is written back clamped, with one warning naming its key.
    static int Stored(Platform::SettingsStore& store, const std::string& key, int top);
};

}  // namespace Quillway::Model::Economy
