#include "combat/bat.h"

#include "combat/i_damageable.h"
#include "model/layer.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision.h"

namespace Quillway::Character {

void Bat::OnContactBegin(const Platform::Collision& collision) {
    if (!collision.object || collision.object->Layer() == static_cast<int>(Model::Layer::Enemy)) return;
    if (auto* target = collision.object->GetComponent<IDamageable>()) target->Kill();
}

QW_REGISTER_BEHAVIOUR(Bat, "Quillway.Character.Bat");

}  // namespace Quillway::Character
