#include "character/boss_giant_presenter.h"

#include "combat/bat.h"
#include "model/character/boss_config_data.h"

namespace Quillway::Character {

void BossGiantPresenter::Init(const Model::Character::BossConfigData& data, Platform::Transform* carTarget) {
    InitShared(data, carTarget);
    if (bat) bat->Init(data.damage);
    // Must follow InitShared, which creates the health counter subscribed to here.
    OnEnable();
}

void BossGiantPresenter::Describe(Platform::TypeBuilder<BossGiantPresenter>& t) {
    t.Field("bat", &BossGiantPresenter::bat);
}

QW_REGISTER_BEHAVIOUR(BossGiantPresenter, "Quillway.Character.BossGiantPresenter");

}  // namespace Quillway::Character
