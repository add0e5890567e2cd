#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"

namespace Quillway {

// A trigger volume between the boss and the car: when the boss's own body (a collider on the
// object that carries its presenter) enters it, BossEntered is raised, at every entry; the level
// then closes the exit barriers behind the boss. Every other body is ignored.
class BossBarrierClosePoint : public Platform::Behaviour {
public:
    void OnTriggerEnter(Platform::Collider& other) override;

    static void Describe(Platform::TypeBuilder<BossBarrierClosePoint>&) {}

    Platform::Event<> BossEntered;
};

}  // namespace Quillway
