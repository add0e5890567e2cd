/*
 * Moves a projectile by writing its transform each frame and leads both contact callbacks into
 * Hit, which filters the party, deals the damage, raises Impacted and destroys the bullet.
 */
#include "combat/bullet.h"

#include "combat/i_damageable.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Character {

void Bullet::Init(int damageAmount, LayerBits friendlyMask, float speedMax) {
    _damageAmount = damageAmount;
    _friendlyMask = friendlyMask;
    _speedMax = speedMax;
}

void Bullet::Recycle() { GetScene().Destroy(Object()); }

void Bullet::Update() {
    float dt = Platform::Time::DeltaTime();
    Platform::Transform& t = GetTransform();
    Vec3 p = t.Position() + t.Forward() * (_speedMax * dt);
    // The sink is along world y, on top of the forward motion: at speed 25, sink rate 2 and a
    // frame of 0.1 s, a level bullet advances 2.5 and drops 0.2.
    p.y -= heightReductionSpeed * dt;
    t.SetPosition(p);
}

void Bullet::OnContactBegin(const Platform::Collision& collision) { Hit(collision.object, collision.collider); }

void Bullet::OnTriggerEnter(Platform::Collider& other) {
    if (other.isTrigger) return;
    // A collider that belongs to a body is judged by the body's layer, not by its own object's.
    Platform::RigidBody* body = other.AttachedRigidBody();
    Hit(body ? &body->Object() : &other.Object(), &other);
}

void Bullet::Hit(Platform::SceneObject* party, Platform::Collider* collider) {
    if (_spent || !party) return;
    if (_friendlyMask.Contains(party->Layer())) return;
    // Set after the friendly test, so passing a friend does not use the bullet up, and before
    // TakeDamage, so a contact during the target's reaction is ignored.
    _spent = true;
    if (collider)
        if (auto* target = collider->Object().GetComponent<IDamageable>()) target->TakeDamage(_damageAmount);
    Impacted().Raise(GetTransform().Position());
    GetScene().Destroy(Object());
}

void Bullet::Describe(Platform::TypeBuilder<Bullet>& t) {
    t.Field("heightReductionSpeed", &Bullet::heightReductionSpeed);
}

QW_REGISTER_BEHAVIOUR(Bullet, "Quillway.Character.Bullet");

}  // namespace Quillway::Character
