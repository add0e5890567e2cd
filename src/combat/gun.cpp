/*
 * Keeps the owner's settings from Init and, on each Shoot, passes them to a fresh bullet copy,
 * then plays the optional shot sound at the muzzle. Init has to come before the first Shoot, or
 * bullets get speed 0 and an empty friendly mask.
 */
#include "combat/gun.h"

#include "combat/bullet.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"

namespace Quillway::Character {

void Gun::Init(int damageAmount, std::span<const int> friendlyLayers, float speedMax) {
    Weapon::Init(damageAmount);
    SetupLayerMask(friendlyLayers);
    _speedMax = speedMax;
}

void Gun::SetupLayerMask(std::span<const int> friendlyLayers) {
    for (int layer : friendlyLayers) _friendlyMask.Set(layer);
}

void Gun::Shoot() {
    if (!bullet || !barrelPoint) return;
    Platform::SceneObject* copy = GetScene().Instantiate(*bullet, barrelPoint->Position(), barrelPoint->Rotation());
    if (!copy) return;
    // The bullet takes these by value, so a later Init affects only shots still to come.
    if (auto* b = copy->GetComponent<Bullet>()) b->Init(_damageAmount, _friendlyMask, _speedMax);
    if (!shotSound.empty()) Platform::Audio::PlayAt(shotSound, barrelPoint->Position());
}

void Gun::Describe(Platform::TypeBuilder<Gun>& t) {
    t.Field("bullet", &Gun::bullet).Field("barrelPoint", &Gun::barrelPoint).Field("shotSound", &Gun::shotSound);
}

QW_REGISTER_BEHAVIOUR(Gun, "Quillway.Character.Gun");

}  // namespace Quillway::Character
