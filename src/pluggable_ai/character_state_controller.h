#pragma once
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/math/vec3.h"
#include "pluggable_ai/a_state_controller.h"
#include "pluggable_ai/i_character_state_controller.h"

namespace Quillway::Character::PluggableAI {

// The base of every character's controller: the eyes that range decisions measure from, the
// car it pursues or aims at, and pausing. Pausing disables the behaviour: the current state
// stays current and no OnExit or OnBegin is called either way. The interface is a virtual base
// so that a character's own controller interface may extend it and lookups stay unambiguous.
template <class T>
class CharacterStateController : public ::Quillway::PluggableAI::AStateController<T>,
                                 public virtual ICharacterStateController {
public:
    Platform::Ref<Platform::Transform> Eyes;       // authored
    Platform::Ref<Platform::Transform> TargetCar;  // set by the concrete controller's Init

    // Whether TargetCar is at most `radius` from Eyes (from the character itself when no Eyes is
    // authored); equal counts as within. False before Init.
    bool IsCarWithin(float radius) const {
        const Platform::Transform* car = TargetCar.Get();
        if (!car) return false;
        const Platform::Transform* eyes = Eyes ? Eyes.Get() : &this->GetTransform();
        return Distance(car->Position(), eyes->Position()) <= radius;
    }

    void Pause() override { this->SetEnabled(false); }
    void Unpause() override { this->SetEnabled(true); }

    template <class Self>
    static void Describe(Platform::TypeBuilder<Self>& t) {
        ::Quillway::PluggableAI::AStateController<T>::Describe(t);
        t.template Field<Platform::Ref<Platform::Transform>>("Eyes", &CharacterStateController::Eyes);
    }

protected:
    void Init(Platform::Transform* targetCar) { TargetCar = targetCar; }
};

}  // namespace Quillway::Character::PluggableAI
