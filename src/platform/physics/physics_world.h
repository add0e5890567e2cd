#pragma once
#include <memory>
#include <vector>

#include "platform/core/scene_module.h"
#include "platform/math/layer_bits.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/physics_observer.h"
#include "platform/physics/query_triggers.h"
#include "platform/physics/ray_hit.h"

namespace Quillway::Platform {

class Collider;
class RigidBody;

// The scene's Bullet world (obtain it with scene.Module<PhysicsWorld>(); game code uses the
// Physics facade). Each physics step of the frame loop: the world first syncs kinematic bodies and
// static colliders whose transforms moved and applies move requests, steps Bullet once by exactly
// the step length, writes the poses of moving dynamic bodies back to their transforms, and
// collects the contact and trigger changes of the step. DispatchPhysicsReports then hands them to
// the behaviours of both sides, outside the solver, so handlers may destroy, spawn or move freely.
//
// Pairs: a pair collides (and reports) when at least one side has a rigid body (kinematic ones
// included) or is a trigger, the layer matrix lets the two layers meet, and the pair is not
// ignored. A body collides by its own object's layer; every collider is filtered by its own
// object's layer in reports and queries. Casts skip layer 2 whatever the mask.
class PhysicsWorld : public SceneModule {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void StepPhysics(Scene&, float dt) override;
    void DispatchPhysicsReports(Scene&) override;
    // Bodies the physics moved are drawn between their last two steps, one step behind the game
    // time (see docs/platform/physics.md, "Drawn poses").
    void PoseForDrawing(Scene&, DrawnPoses& drawn) override;

    // The layer collision matrix: 32 x 32, symmetric, every pair on at the start.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // Stops (or resumes) contacts and reports between two colliders while both stay enabled.
    // A collider that is disabled forgets its ignored pairs.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsIgnored(const Collider& a, const Collider& b) const;
    // The global trigger rule of queries (off at the start).
    void SetQueriesHitTriggers(bool hit);
    bool QueriesHitTriggers() const;
    Vec3 Gravity() const;

    // Nearest hit of a ray (direction need not be unit length). maxDistance may be infinite.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out,
                 QueryTriggers triggers = QueryTriggers::Global);
    // Nearest hit of a box (half extents, orientation) swept from center along direction.
    // Colliders that the box overlaps at its start are not hit.
    bool BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance, LayerBits mask,
                 RayHit& out, QueryTriggers triggers = QueryTriggers::Global);
    // Every collider a swept sphere meets, one hit each: those it overlaps at the start come
    // first with distance 0, in the order the physics finds them, then the others by distance.
    // A cast of length 0 gives the colliders that overlap the sphere.
    std::vector<RayHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerBits mask,
                                      QueryTriggers triggers = QueryTriggers::Global);
    // Colliders overlapping a sphere, in the order the physics finds them.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerBits mask,
                                         QueryTriggers triggers = QueryTriggers::Global);

    // Bookkeeping for the components (from their enable and disable steps).
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(RigidBody& b);
    void Remove(RigidBody& b);
    void MarkChanged(Collider& c);
    void MarkChanged(RigidBody& b);
    RigidBody* OwnerOf(const Collider& c);

    // Watches the steps and queries (nullptr: none); the observer must outlive its watch.
    void SetObserver(PhysicsObserver* observer);

    int StepCount() const;
    int ColliderCount() const;  // registered and enabled
    int BodyCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Quillway::Platform
