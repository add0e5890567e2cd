/*
 * Adds up frame time and destroys the object on the first frame whose total reaches lifetime, so
 * removal can come up to a frame late.
 */
#include "combat/effect_lifetime.h"

#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace Quillway::Component {

void EffectLifetime::Update() {
    if (lifetime <= 0) return;
    _age += Platform::Time::DeltaTime();
    if (_age >= lifetime) GetScene().Destroy(Object());
}

void EffectLifetime::Describe(Platform::TypeBuilder<EffectLifetime>& t) {
    t.Field("lifetime", &EffectLifetime::lifetime);
}

QW_REGISTER_BEHAVIOUR(EffectLifetime, "Quillway.Component.EffectLifetime");

}  // namespace Quillway::Component
