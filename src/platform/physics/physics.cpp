#include "platform/physics/physics.h"

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Platform {

// The hit is written by the world through `out`, which is handed on untouched here.
bool Physics::Raycast(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out,
                      QueryTriggers triggers) {
    return scene.Module<PhysicsWorld>().Raycast(origin, direction, maxDistance, mask, out, triggers);
}

SceneObject* Physics::Pick(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance) {
    RayHit hit;
    if (!Raycast(scene, origin, direction, maxDistance, LayerBits::All(), hit, QueryTriggers::Ignore)) return nullptr;
    return hit.body ? &hit.body->Object() : hit.object;
}

bool Physics::BoxCast(Scene& scene, Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                      LayerBits mask, RayHit& out, QueryTriggers triggers) {
    return scene.Module<PhysicsWorld>().BoxCast(center, halfExtents, direction, orientation, maxDistance, mask, out,
                                                triggers);
}

std::vector<RayHit> Physics::SphereCastAll(Scene& scene, Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                           LayerBits mask, QueryTriggers triggers) {
    return scene.Module<PhysicsWorld>().SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Scene& scene, Vec3 center, float radius, LayerBits mask,
                                              QueryTriggers triggers) {
    return scene.Module<PhysicsWorld>().OverlapSphere(center, radius, mask, triggers);
}

// The rule goes to the given scene's world, so a game with several scenes sets it for each.
void Physics::SetLayerCollision(Scene& scene, int a, int b, bool collide) {
    scene.Module<PhysicsWorld>().SetLayerCollision(a, b, collide);
}

bool Physics::LayersCollide(Scene& scene, int a, int b) { return scene.Module<PhysicsWorld>().LayersCollide(a, b); }

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // A pair from two scenes shares no world to hold the rule, so the call quietly does nothing.
    if (&a.GetScene() != &b.GetScene()) return;
    a.GetScene().Module<PhysicsWorld>().IgnoreCollision(a, b, ignore);
}

bool Physics::IsIgnored(const Collider& a, const Collider& b) {
    // Asking about a pair must cope with a scene that has no PhysicsWorld: the pointer is then
    // null and the answer is false. The world is looked up through `a` alone.
    auto* w = a.GetScene().FindModule<PhysicsWorld>();
    return w && w->IsIgnored(a, b);
}

void Physics::SetQueriesHitTriggers(Scene& scene, bool hit) { scene.Module<PhysicsWorld>().SetQueriesHitTriggers(hit); }

}  // namespace Quillway::Platform
