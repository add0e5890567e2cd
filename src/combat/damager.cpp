/*
 * Sends both damage and kills through Remember, which tests and records the target in one step, so
 * a target is touched only when its entry is new.
 */
#include "combat/damager.h"

#include <algorithm>

#include "combat/i_damageable.h"

namespace Quillway::Character {

Damager::Damager(int damage) : _damageAmount(damage) {
    damageables.reserve(8);  // a shot or a blast hurts a few targets, mid-level
}

bool Damager::Remembers(const IDamageable* damageable) const {
    // An entry without a life flag matches for as long as it is listed, since nothing can tell
    // that its target has gone.
    return std::any_of(damageables.begin(), damageables.end(),
                       [damageable](const Entry& e) { return e.target == damageable && (!e.life || e.life->alive); });
}

bool Damager::Remember(IDamageable* damageable) {
    if (!damageable || Remembers(damageable)) return false;
    // A live entry has already returned above, so only a dead one can match here.
    std::erase_if(damageables, [damageable](const Entry& e) { return e.target == damageable; });  // a dead namesake
    auto* object = dynamic_cast<Platform::Object*>(damageable);
    damageables.push_back({damageable, object ? object->Life() : nullptr});
    return true;
}

void Damager::Damage(IDamageable* damageable) {
    if (Remember(damageable)) damageable->TakeDamage(_damageAmount);
}

void Damager::Kill(IDamageable* damageable) {
    if (Remember(damageable)) damageable->Kill();
}

}  // namespace Quillway::Character
