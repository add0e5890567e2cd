/*
 * Sweeps a box ahead of the character on every physics step and raises an event with the hit.
 * Awake builds the layer mask before the first sweep, and the event repeats on each step that
 * still hits.
 */
#include "character/enemy_checker.h"

#include "model/layer.h"
#include "platform/physics/physics.h"

namespace Quillway::Character {

void EnemyChecker::SetupLayerMask() {
    _mask = LayerBits();
    _mask.Set(static_cast<int>(Model::Layer::BlockingObject));
    _mask.Set(static_cast<int>(Model::Layer::InteractioveObject));
    _mask.Set(static_cast<int>(Model::Layer::Enemy));
}

void EnemyChecker::FixedUpdate() {
    Platform::Transform& t = GetTransform();
    Quat rotation = t.Rotation();
    Vec3 direction = rotation * Vec3::Forward();
    // The offset runs along the world's vertical axis, so a tilted character does not tilt it.
    Vec3 center = t.Position() + Vec3(0, heightOffset, 0);
    Platform::RayHit hit;
    // The cast takes half extents: a full size of (1, 1, 1) goes in as (0.5, 0.5, 0.5).
    if (!Platform::Physics::BoxCast(GetScene(), center, boxRayScale * 0.5f, direction, rotation, sightDistance, _mask,
                                    hit))
        return;
    if (RaycastHit.HasSubscribers()) RaycastHit.Raise(hit);
}

void EnemyChecker::Describe(Platform::TypeBuilder<EnemyChecker>& t) {
    t.Field("sightDistance", &EnemyChecker::sightDistance)
        .Field("heightOffset", &EnemyChecker::heightOffset)
        .Field("boxRayScale", &EnemyChecker::boxRayScale);
}

QW_REGISTER_BEHAVIOUR(EnemyChecker, "Quillway.Character.EnemyChecker");

}  // namespace Quillway::Character
