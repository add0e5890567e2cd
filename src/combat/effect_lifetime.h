#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

namespace Quillway::Component {

// Removes its object after `lifetime` seconds of game time, for one-off effect copies that
// nothing else removes. A lifetime of 0 or less keeps the object.
class EffectLifetime : public Platform::Behaviour {
public:
    void Update() override;

    static void Describe(Platform::TypeBuilder<EffectLifetime>& t);

    float lifetime = 2.0f;  // authored

private:
    float _age = 0;
};

}  // namespace Quillway::Component
