#pragma once
#include "combat/damager.h"
#include "combat/i_damageable.h"
#include "platform/math/layer_bits.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"

namespace Quillway::Character {

// Body-contact damage of the enemies that ram or club the car: whatever touches them, unless it
// is on a friendly layer, is hurt through their damager (once in its life, as the damager keeps).
inline void DamageUnlessFriendly(Damager* damager, LayerBits friendly, const Platform::Collision& collision) {
    if (!damager || !collision.object || friendly.Contains(collision.object->Layer())) return;
    damager->Damage(collision.collider ? collision.collider->Object().GetComponent<IDamageable>() : nullptr);
}

}  // namespace Quillway::Character
