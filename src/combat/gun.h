#pragma once
#include <span>
#include <string>

#include "combat/i_shootable.h"
#include "combat/weapon.h"
#include "platform/content/reflect.h"
#include "platform/core/ref.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Platform {
class Template;
class Transform;
}  // namespace Quillway::Platform

namespace Quillway::Character {

// Fires a copy of its bullet template from its muzzle on each Shoot. The owner's Init sets the
// damage, the layers its bullets pass by and their speed; nothing keeps the bullets afterwards.
class Gun : public Weapon, public IShootable {
public:
    Platform::SceneObject& WeaponObject() const override { return Weapon::WeaponObject(); }

    // friendlyLayers are layer numbers; their bits are added to the mask, never removed.
    void Init(int damageAmount, std::span<const int> friendlyLayers, float speedMax);
    // A copy of `bullet` at the pose of `barrelPoint`, initialised with this gun's settings.
    // Without an authored template or muzzle nothing is fired.
    void Shoot() override;

    LayerBits FriendlyMask() const { return _friendlyMask; }
    float SpeedMax() const { return _speedMax; }

    static void Describe(Platform::TypeBuilder<Gun>& t);

    const Platform::Template* bullet = nullptr;      // authored: the Bullet template
    Platform::Ref<Platform::Transform> barrelPoint;  // authored: the muzzle
    std::string shotSound;                           // authored: a sound of content/sounds

private:
    void SetupLayerMask(std::span<const int> friendlyLayers);

    LayerBits _friendlyMask;
    float _speedMax = 0;
};

}  // namespace Quillway::Character
