#pragma once
#include "model/economy/upgrades.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Text;
}

// The menu panel's garage: spends the coin balance on the upgrades, each level at its configured
// price, paid by the coin wallet's rule; a purchase the balance cannot pay is refused with a short
// message. Its texts show the balance and each upgrade's level and next price.
class Garage : public Quillway::Platform::Behaviour {
public:
    template <class T>
    using Ref = Quillway::Platform::Ref<T>;

    Ref<Quillway::Platform::Text> _balance, _armourLabel, _fireRateLabel, _message;
    float _messageSeconds = 1.5f;  // real seconds

    void Start() override;
    void Update() override;

    void BuyArmour();
    void BuyFireRate();
    // False, with nothing paid, when the balance is short or the upgrade is at its last level.
    bool Buy(Quillway::Model::Economy::Upgrade upgrade);
    void Refresh();

    static void Describe(Quillway::Platform::TypeBuilder<Garage>& t);

private:
    void Say(const char* text);
    float _messageLeft = 0;
};
