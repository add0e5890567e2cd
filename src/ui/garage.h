#pragma once
#include <string>

#include "model/economy/upgrades.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/color4.h"

namespace Quillway::Platform {
class Image;
class Text;
}  // namespace Quillway::Platform

// The menu panel's garage: spends the coin balance on the upgrades, each level at its configured
// price, paid by the coin wallet's rule; a purchase the balance cannot pay is refused with a short
// message. Its texts show the balance and, for each upgrade, its level, next price and what a level
// gives; an upgrade the balance cannot pay is dimmed and says how much is missing. The message is
// green for a purchase and red for a refusal.
class Garage : public Quillway::Platform::Behaviour {
public:
    template <class T>
    using Ref = Quillway::Platform::Ref<T>;

    Ref<Quillway::Platform::Text> _balance, _armourLabel, _fireRateLabel, _message;
    float _messageSeconds = 1.5f;  // real seconds
    Quillway::Color4 _boughtColor{0.1f, 0.55f, 0.2f, 1}, _refusedColor{0.8f, 0.15f, 0.1f, 1};
    float _dimmedAlpha = 0.45f;  // of an upgrade's button and label while the balance is short

    void Start() override;
    void Update() override;

    void BuyArmour();
    void BuyFireRate();
    // False, with nothing paid, when the balance is short or the upgrade is at its last level.
    bool Buy(Quillway::Model::Economy::Upgrade upgrade);
    void Refresh();

    // One upgrade's button label, and the coins its next level lacks (0 when paid or at the top).
    struct Offer {
        std::string text;
        int missing = 0;
    };
    static Offer OfferFor(const Quillway::Model::Economy::EconomyConfigData& data,
                          Quillway::Model::Economy::Upgrade upgrade, int balance);

    static void Describe(Quillway::Platform::TypeBuilder<Garage>& t);

private:
    void Say(const char* text, bool bought);
    float _messageLeft = 0;
    // An upgrade's label and the authored colours of it and its button, which dimming scales.
    struct Face {
        Ref<Quillway::Platform::Text> label;
        Ref<Quillway::Platform::Image> button;
        Quillway::Color4 labelColor, buttonColor;
    };
    Face _faces[2];
    bool _facesTaken = false;  // the authored colours, taken at the first refresh
    void TakeFaces();
    void Show(Face& face, const Offer& offer);
};
