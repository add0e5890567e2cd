#include "combat/bullet.h"

#include "combat/i_damageable.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"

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
    p.y -= heightReductionSpeed * dt;
    t.SetPosition(p);
}

void Bullet::OnContactBegin(const Platform::Collision& collision) {
    if (_spent || !collision.object) return;
    if (_friendlyMask.Contains(collision.object->Layer())) return;
    _spent = true;
    if (collision.collider)
        if (auto* target = collision.collider->Object().GetComponent<IDamageable>()) target->TakeDamage(_damageAmount);
    GetScene().Destroy(Object());
}

void Bullet::Describe(Platform::TypeBuilder<Bullet>& t) { t.Field("heightReductionSpeed", &Bullet::heightReductionSpeed); }

QW_REGISTER_BEHAVIOUR(Bullet, "Quillway.Character.Bullet");

}  // namespace Quillway::Character
