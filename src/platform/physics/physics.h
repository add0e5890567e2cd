#pragma once
#include <vector>

#include "platform/math/layer_bits.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/query_triggers.h"
#include "platform/physics/ray_hit.h"

namespace Quillway::Platform {

class Collider;
class Scene;
class SceneObject;

// The game's physics queries and settings, on the scene's PhysicsWorld (see physics_world.h for
// the rules). All casts skip layer 2 whatever the mask, and by default do not hit triggers.
class Physics {
public:
    static constexpr float kInfinity = 1e30f;
    static constexpr int kIgnoreRaycastLayer = 2;

    static bool Raycast(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out,
                        QueryTriggers triggers = QueryTriggers::Global);
    static bool BoxCast(Scene& scene, Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation,
                        float maxDistance, LayerBits mask, RayHit& out, QueryTriggers triggers = QueryTriggers::Global);
    static std::vector<RayHit> SphereCastAll(Scene& scene, Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                             LayerBits mask, QueryTriggers triggers = QueryTriggers::Global);
    static std::vector<Collider*> OverlapSphere(Scene& scene, Vec3 center, float radius, LayerBits mask,
                                                QueryTriggers triggers = QueryTriggers::Global);

    // The scene object a ray (a click on the picture) points at: the nearest collider on the ray,
    // cast as the game casts (every layer but layer 2, triggers left out), mapped to the object of
    // its rigid body when it is part of one (a character's), else to its own object. Nullptr when
    // the ray meets nothing. For tools: the inspector's pick and edit scripts.
    static SceneObject* Pick(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance = kInfinity);

    static void SetLayerCollision(Scene& scene, int a, int b, bool collide);
    static bool LayersCollide(Scene& scene, int a, int b);
    // Both colliders must be in the same scene.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool IsIgnored(const Collider& a, const Collider& b);
    static void SetQueriesHitTriggers(Scene& scene, bool hit);
};

}  // namespace Quillway::Platform
