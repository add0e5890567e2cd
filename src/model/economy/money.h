#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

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

// A balance kept in the store under one key, spent and earned by the money rule: a use adds its
// signed count (Money::Sum), and a price can be paid when the balance is at least that much.
// The game's coins read their balance checked (Money::Stored: one outside 0..kMax is repaired);
// the money holder's reads it as stored, so another writer's negative figure shows as it is.
class Wallet {
public:
    enum class Read { AsStored, Checked };

    Wallet(Platform::SettingsStore& store, std::string key, Read read)
        : _store(store), _key(std::move(key)), _read(read) {}

    int Balance() const;
    void Set(int value) const;
    void Use(int count) const { Set(Money::Sum(Balance(), count)); }
    bool CanPay(int price) const { return Balance() >= price; }
    // Pays `price` when it can be paid; false, with the balance untouched, when not.
    bool TryPay(int price) const;

private:
    Platform::SettingsStore& _store;
    std::string _key;
    Read _read;
};

}  // namespace Quillway::Model::Economy
