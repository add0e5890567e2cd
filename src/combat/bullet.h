#pragma once
#include "core/objects_recycler.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/math/layer_bits.h"
#include "platform/math/vec3.h"

namespace Quillway::Character {

// A projectile fired by a Gun. Each frame it moves straight along its own forward direction
// and sinks at `heightReductionSpeed`, writing its transform directly (its kinematic body only
// lets the physics report what it touches). The first contact with a body that is not on a
// friendly layer hurts that body's damageable, if any, and removes the bullet; a bullet has no
// lifetime of its own, the level's recycler removes those that fly out of the level.
//
// A bullet whose own collider is a trigger (so that it never shoves the bodies it passes, such
// as the car it is fired from) handles entering a solid collider as a contact; other trigger
// volumes (the recycler, the water) do not stop it.
class Bullet : public Platform::Behaviour, public ObjectsRecycler::IRecyclerable {
public:
    void Init(int damageAmount, LayerBits friendlyMask, float speedMax);
    void Recycle() override;

    void Update() override;
    void OnContactBegin(const Platform::Collision& collision) override;
    void OnTriggerEnter(Platform::Collider& other) override;

    int DamageAmount() const { return _damageAmount; }
    LayerBits FriendlyMask() const { return _friendlyMask; }
    float SpeedMax() const { return _speedMax; }

    // Every bullet's hit, at the bullet's position, for the feedback that shows impacts; raised
    // after the damage is dealt. Subscribers leave before their scene ends.
    static Platform::Event<Vec3>& Impacted() {
        static Platform::Event<Vec3> impacted;
        return impacted;
    }

    static void Describe(Platform::TypeBuilder<Bullet>& t);

    float heightReductionSpeed = 0;  // authored: world units per second

private:
    // `party` is the other side's object (its body's, or its collider's without a body); the
    // damageable is looked up on the touched collider's own object.
    void Hit(Platform::SceneObject* party, Platform::Collider* collider);

    float _speedMax = 25.0f;
    int _damageAmount = 0;
    LayerBits _friendlyMask;
    // Contacts that begin in the same physics step as the hit must not hurt a second target.
    bool _spent = false;
};

}  // namespace Quillway::Character
