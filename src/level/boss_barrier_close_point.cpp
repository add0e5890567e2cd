/*
 * Reduces trigger entries to one event: the entering collider's object must carry a
 * BossGiantPresenter and not be destroyed, and nothing is raised while nobody is subscribed.
 */
#include "level/boss_barrier_close_point.h"

#include "character/boss_giant_presenter.h"
#include "platform/physics/collider.h"

namespace Quillway {

void BossBarrierClosePoint::OnTriggerEnter(Platform::Collider& other) {
    auto* boss = other.Object().GetComponent<Character::BossGiantPresenter>();
    if (boss && !other.Object().IsDestroyed() && BossEntered.HasSubscribers()) BossEntered.Raise();
}

QW_REGISTER_BEHAVIOUR(BossBarrierClosePoint, "Quillway.BossBarrierClosePoint");

}  // namespace Quillway
