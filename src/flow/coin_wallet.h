#pragma once

// The player's one coin balance, the HUD's counter, stored under "CoinCount". Checked and paid by
// the same wallet rule as the money holder's balance (Model::Economy::Wallet): a price can be paid
// when the balance is at least that much, and a use adds its signed count ("Money" keeps its own
// meaning). The balance is read checked and stays in 0..2147483647 (see Money).
class CoinWallet {
public:
    static constexpr const char* kKey = "CoinCount";
    static int Balance();
    static void UseMoney(int count);
    static bool CanPayPrice(int price);
    // Pays `price` when it can be paid; false, with the balance untouched, when not.
    static bool TryPay(int price);
};
