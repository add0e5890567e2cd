#pragma once
#include "character/contact_enemy_presenter.h"
#include "character/enemy_state_controller.h"
#include "platform/content/reflect.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace Quillway::Model::Character {
class BossConfigData;
}

namespace Quillway::Character {

class Bat;

// The boss giant's facade. The level initialises it, pauses it and hides it; at the end of the
// drawn path it is shown and released, and its AI turns, runs and swings the club at the car.
// Its body hurts each unfriendly damageable it touches once in its life; its club (a Bat on a
// child object with a body of its own) kills what it touches. When it dies it leaves a decal and
// an effect like every character, then raises Died (once, as every character does).
class BossGiantPresenter
    : public ContactEnemyPresenter<PluggableAI::BossGiantStateController, Model::Character::BossConfigData> {
public:
    // `carTarget` is the car's own transform.
    void Init(const Model::Character::BossConfigData& data, Platform::Transform* carTarget);

    static void Describe(Platform::TypeBuilder<BossGiantPresenter>& t);

    Platform::Ref<Bat> bat;  // authored: the club
};

}  // namespace Quillway::Character
