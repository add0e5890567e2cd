#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

namespace Quillway::Character {

// The boss's club. Every contact kills the damageable it touches, again at each contact,
// unless that body is on the Enemy layer (the boss's own kind).
class Bat : public Platform::Behaviour {
public:
    // The club kills rather than hurts, so the damage is not kept.
    void Init(int damageAmount) {}

    void OnContactBegin(const Platform::Collision& collision) override;
    // The swing's whoosh, once each time the club turns fast enough for a blow.
    void Update() override;

    static void Describe(Platform::TypeBuilder<Bat>&) {}

private:
    Vec3 _lastForward{};
    bool _tracked = false;
    bool _swinging = false;
};

}  // namespace Quillway::Character
