#pragma once
#include <memory>

#include "combat/i_damageable.h"
#include "combat/i_damager.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/layer_bits.h"

namespace Quillway::interactiveObject {

// An explosive barrel: a loose body that explodes once when a body on its response layers bumps
// into it, or when anything damages or kills it. The blast hurts every damageable object with a
// collider inside damageRadius once, by the record's damage, with no fall-off; a barrel caught in
// it explodes at once, inside this blast, so a cluster goes off depth first in one frame (the
// state turns Exploded before anything is hurt, which ends the recursion). The effect object is
// detached and shown, and the barrel's object is removed at the end of the frame.
class BarrelPresenter : public Platform::Behaviour, public Character::IDamageable {
public:
    enum class State { Charged = 0, Exploded = 1 };

    Platform::Ref<Platform::SceneObject> vfxRoot;  // authored, inactive until the explosion
    float damageRadius = 0;                        // copied from the record at the start step

    void Start() override;
    void OnContactBegin(const Platform::Collision& collision) override;
    void TakeDamage(int damage) override;
    void Kill() override;

    State CurrentState() const { return _state; }

    static void Describe(Platform::TypeBuilder<BarrelPresenter>& t) { t.Field("vfxRoot", &BarrelPresenter::vfxRoot); }

private:
    void SetupLayerMask();
    void DoSplashDamage();

    std::unique_ptr<Character::IDamager> _damager;  // none until the start step: no explosion before
    LayerBits _responseMask;
    State _state = State::Charged;
};

}  // namespace Quillway::interactiveObject
