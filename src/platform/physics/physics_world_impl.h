#pragma once
// The physics world's implementation class, internal to the physics folder: only its own
// sources include it. A PhysicsWorld owns one and forwards to it; StepPhysics lists the order
// in which the step calls it. One class, one file per job:
//   physics_world.cpp      construction, the step's order and the public members that forward
//   physics_bodies.cpp     colliders and bodies registered, built into Bullet and torn down
//   physics_pair_rules.cpp which pairs meet (layer matrix, ignored pairs) and which collider a
//                          Bullet object stands for
//   physics_pose_sync.cpp  transforms into Bullet before the step, dynamic poses back after it
//   physics_drawn_poses.cpp the bodies' poses of the last two steps, and the pose drawn between
//   physics_reports.cpp    the step's contacts and trigger overlaps, handed out after it
//   physics_queries.cpp    casts and overlaps
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/physics/physics_slots.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/trigger_ghosts.h"

namespace Quillway::Platform {

using PairKey = std::pair<uint64_t, uint64_t>;
inline PairKey KeyOf(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

struct PhysicsWorld::Impl {
    // Decides which broadphase pairs exist at all: the pair rules of the world.
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl;
        explicit PairFilter(Impl* i) : impl(i) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                    static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // Bullet's solver sizes its work arrays to each step's contacts, so the step with more
    // contacts than any before grew them (past the block pool's largest block): room for a busy
    // level instead.
    struct PresizedSolver : btSequentialImpulseConstraintSolver {
        PresizedSolver() {
            m_tmpSolverBodyPool.reserve(256);
            m_tmpSolverContactConstraintPool.reserve(256);
            m_orderTmpConstraintPool.reserve(256);
            m_tmpSolverContactFrictionConstraintPool.reserve(512);
            m_orderFrictionConstraintPool.reserve(512);
        }
    };

    Scene& scene;
    btDefaultCollisionConfiguration config;
    TriggerDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    PresizedSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter{this};
    btGhostPairCallback ghostPairs;
    int steps = 0;
    PhysicsObserver* observer = nullptr;

    explicit Impl(Scene& s);
    ~Impl();

    // --- bodies and colliders (physics_bodies.cpp) ------------------------------------------

    std::vector<std::unique_ptr<ColliderSlot>> colliders;  // in registration order
    std::vector<std::unique_ptr<BodySlot>> bodies;
    uint64_t nextId = 1;
    bool dirty = false;
    bool ownersChanged = false;  // a body came or went: every collider looks its owner up again
    OwnerMemo owners;
    std::vector<const Transform*> ownerPath;  // FindOwner's, kept for its room
    // Shapes and compounds that Bullet may still point at until the next rebuild.
    std::vector<BuiltShape> graveyard;
    std::vector<std::unique_ptr<btCompoundShape>> compoundGraveyard;

    void Add(Collider& c, PhysicsWorld& self);
    void Remove(Collider& c);
    void Add(RigidBody& b, PhysicsWorld& self);
    void Remove(RigidBody& b);
    void MarkChanged(Collider& c);
    void MarkChanged(RigidBody& b);
    RigidBody* OwnerOf(const Collider& c);
    BodySlot* FindOwner(const Collider& c);
    static BodySlot* BodyOn(const SceneObject& o);
    static uint64_t BodyKey(const RigidBody& r);
    void WakeTouching(const btCollisionObject* o);
    void Teardown(ColliderSlot& c);
    void CreateStandalone(ColliderSlot& c);
    void BuildCollider(ColliderSlot& c, BodySlot* owner);
    void ApplyBodySettings(BodySlot& b);
    void RebuildBody(BodySlot& b);
    void Flush();
    void ForgetPairsOf(uint64_t id);

    // --- pair rules (physics_pair_rules.cpp) ------------------------------------------------

    uint32_t matrix[32];
    std::vector<PairKey> ignored;  // sorted; kept with room so seating a passenger allocates nothing
    bool filtersDirty = false;

    struct EntityInfo {
        int layer = 0;
        BodySlot* body = nullptr;
        ColliderSlot* collider = nullptr;  // stand-alone collider
        bool trigger = false;
        bool known = false;
    };

    static EntityInfo InfoOf(const btCollisionObject* o);
    bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }
    bool IsIgnored(uint64_t a, uint64_t b) const;
    bool SetIgnored(const PairKey& key, bool ignore);
    bool AllIgnored(const EntityInfo& a, const EntityInfo& b) const;
    bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const;
    static ColliderSlot* Resolve(const btCollisionObject* o, int part, int index);
    btCollisionObject* ObjectOf(ColliderSlot& c);
    void RefreshProxy(btCollisionObject* o);

    // --- pose sync (physics_pose_sync.cpp) --------------------------------------------------
    // Its state is kept per slot (physics_slots.h): the transform versions and lineage seen at
    // the last sync, and the stand-alone colliders the current sync moved.

    static btTransform SafePose(Vec3 p, Quat q);
    btTransform StandalonePose(const ColliderSlot& c) const;
    btTransform ChildPose(const ColliderSlot& c, Vec3 bodyPos, Quat bodyRot) const;
    void SyncBodies();
    void SyncColliders();
    void WakeTouchingMoved();
    void WriteBack();

    // --- drawn poses (physics_drawn_poses.cpp) ----------------------------------------------

    static void Teleported(BodySlot& b, Vec3 position, Quat rotation);
    static void Sampled(BodySlot& b, double time, Vec3 position, Quat rotation);
    void PoseForDrawing(DrawnPoses& drawn);

    // --- contact and trigger reports (physics_reports.cpp) ----------------------------------

    struct Pair {
        ColliderSlot* a;  // the lower id
        ColliderSlot* b;
        Vec3 point, normal;  // normal points from b toward a
    };

    struct Delivery {
        enum Kind { Contact, Enter, Exit } kind;
        Ref<SceneObject> target;
        Ref<Collider> other;
        Ref<RigidBody> otherBody;
        Ref<SceneObject> otherObject;
        Vec3 point, normal;
    };

    // Pairs sorted by key, in vectors reused from step to step so that a step allocates nothing
    // once they have grown to the level's size.
    struct Keyed {
        PairKey key;
        uint32_t seq;  // manifold order: for a pair met twice the first manifold wins
        Pair pair;
    };
    using PairList = std::vector<Keyed>;
    static bool KeyLess(const PairKey& x, const PairKey& y);
    template <class F>
    static void ForEachMissing(const PairList& list, const PairList& other, F&& f);
    static void SortUnique(PairList& list);

    PairList touching;     // contacts of the last step
    PairList overlapping;  // trigger overlaps of the last step
    PairList nowTouching, nowOverlapping;
    std::vector<Delivery> deliveries;
    std::vector<Delivery> dispatching;  // Dispatch's list, kept for its capacity
    std::vector<Behaviour*> dispatchTargets;
    std::vector<TriggerCandidate> candidateScratch;

    static bool Gone(const ColliderSlot& c) { return c.collider->Object().IsDestroyed(); }
    void CollectReports();
    static SceneObject* PartyObject(const ColliderSlot& c);
    void AddSide(Delivery::Kind kind, const ColliderSlot& self, const ColliderSlot& other, Vec3 point, Vec3 normal);
    void AddDeliveries(Delivery::Kind kind, const Pair& p);
    void Dispatch();

    // --- queries (physics_queries.cpp) ------------------------------------------------------

    bool queriesHitTriggers = false;

    struct ClosestRay;
    struct ClosestConvex;
    struct AllConvex;
    struct Overlaps;

    bool HitTriggers(QueryTriggers q) const;
    static bool Accept(const ColliderSlot& c, LayerBits mask, bool triggers);
    static bool ProxyMayPass(const btBroadphaseProxy* proxy, LayerBits mask, bool triggers);
    static RayHit MakeHit(const ColliderSlot& c, Vec3 point, Vec3 normal, float distance);
    float CastLength(Vec3 origin, float maxDistance);
    std::vector<std::pair<ColliderSlot*, btVector3>> SphereOverlaps(Vec3 center, float radius, LayerBits mask,
                                                                    bool triggers);
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out, QueryTriggers triggers);
    bool BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance, LayerBits mask,
                 RayHit& out, QueryTriggers triggers);
    std::vector<RayHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerBits mask,
                                      QueryTriggers triggers);
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers);
};

}  // namespace Quillway::Platform
