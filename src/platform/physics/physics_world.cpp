#include "platform/physics/physics_world.h"

#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/physics_world_impl.h"

namespace Quillway::Platform {

namespace {

// Bullet's broadphase grows its lists with the level, as the solver does (PresizedSolver), the
// step that meets more than any before allocating: its pair cache's hash tables grow with the
// pairs (so pairs are made and dropped once here, before any filter is set), and each tree makes
// its walk's stack at its first walk.
void Presize(btDbvtBroadphase& broadphase, btDispatcher& dispatcher) {
    constexpr int kPairs = 512;
    // One proxy is paired with 512 others, hence 513. They live in this local vector, so the pairs
    // that point at them must be gone again before the function returns.
    std::vector<btBroadphaseProxy> proxies(kPairs + 1);
    for (int i = 0; i <= kPairs; ++i) {
        // The cache hashes a pair by the two unique ids, so these have to differ. A group and mask
        // of -1 have all bits set, which passes the cache's default test.
        proxies[i].m_uniqueId = i + 1;
        proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
    }
    btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
    for (int i = 1; i <= kPairs; ++i) cache.addOverlappingPair(&proxies[0], &proxies[i]);
    // Removing the pairs empties the cache but leaves its arrays at the capacity they grew to,
    // which is what the exercise is for.
    for (int i = 1; i <= kPairs; ++i) cache.removeOverlappingPair(&proxies[0], &proxies[i], &dispatcher);
    for (btDbvt& tree : broadphase.m_sets) tree.m_stkStack.reserve(128);  // Bullet's DOUBLE_STACKSIZE
}

}  // namespace

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
    for (auto& row : matrix) row = 0xffffffffu;
    Presize(broadphase, dispatcher);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    TrackGhostPairs(world, ghostPairs);
    // Room for a busy level's pairs and reports from the start, so that the steps of the
    // level do not grow them one by one.
    for (PairList* list : {&touching, &overlapping, &nowTouching, &nowOverlapping}) list->reserve(256);
    deliveries.reserve(256);
    dispatching.reserve(256);
    candidateScratch.reserve(256);
    dispatchTargets.reserve(32);
    ignored.reserve(64);
    compoundGraveyard.reserve(8);
    graveyard.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->rb.get());
    for (auto& c : colliders)
        if (c->object) world.removeCollisionObject(c->object.get());
    for (auto& c : colliders) {
        c->collider->world_ = nullptr;
        c->collider->slot_ = nullptr;
    }
    for (auto& b : bodies) {
        b->body->world_ = nullptr;
        b->body->slot_ = nullptr;
    }
    bodies.clear();
    colliders.clear();
}

// --- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
// Defined here because the unique_ptr needs the full type of Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Structure is flushed first, so that the syncs find built slots. Poses are written back before
// reports are collected, and nothing here calls a behaviour; handlers run later, when Bullet is
// not in the middle of a step.
void PhysicsWorld::StepPhysics(Scene&, float dt) {
    Impl& w = *impl_;
    w.Flush();
    w.SyncBodies();
    w.SyncColliders();
    // Called after the syncs, so the observer sees the world just as the step will find it.
    if (w.observer) w.observer->BeforeStep(dt);
    // maxSubSteps 0: exactly one step of dt, no interpolation.
    w.world.stepSimulation(dt, 0);
    ++w.steps;
    w.WriteBack();
    w.CollectReports();
}

void PhysicsWorld::DispatchPhysicsReports(Scene&) { impl_->Dispatch(); }

void PhysicsWorld::PoseForDrawing(Scene&, DrawnPoses& drawn) { impl_->PoseForDrawing(drawn); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    // Setting a value it already has would otherwise make all proxies again for nothing.
    if (LayersCollide(a, b) == collide) return;
    auto& m = impl_->matrix;
    if (collide) {
        // Both rows are written to keep the matrix symmetric; for layers 3 and 5 that is bit 5 of
        // row 3 and bit 3 of row 5.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // The new rule reaches existing pairs at the next Flush, so several changes in a row cost one
    // refresh.
    impl_->filtersDirty = impl_->dirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->LayersCollide(a, b); }

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // Ids exist only while a collider is registered, so a request for an unregistered one has no
    // effect and is not remembered for later.
    if (!a.slot_ || !b.slot_ || &a == &b) return;
    PairKey key = KeyOf(a.slot_->id, b.slot_->id);
    if (!impl_->SetIgnored(key, ignore)) return;
    if (impl_->observer) impl_->observer->OnIgnore(a, b, ignore);
    // The collider may still be waiting to be built, so pending changes are applied before its
    // object is looked up. Refreshing one side is enough, as that drops and judges again all pairs
    // of the object.
    impl_->Flush();
    // Bullet re-asks the pair filter only for new proxies.
    impl_->RefreshProxy(impl_->ObjectOf(*a.slot_));
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
    return a.slot_ && b.slot_ && impl_->IsIgnored(a.slot_->id, b.slot_->id);
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }

Vec3 PhysicsWorld::Gravity() const { return FromBt(impl_->world.getGravity()); }

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out,
                           QueryTriggers triggers) {
    return impl_->Raycast(origin, direction, maxDistance, mask, out, triggers);
}

bool PhysicsWorld::BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                           LayerBits mask, RayHit& out, QueryTriggers triggers) {
    return impl_->BoxCast(center, halfExtents, direction, orientation, maxDistance, mask, out, triggers);
}

std::vector<RayHit> PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                LayerBits mask, QueryTriggers triggers) {
    return impl_->SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers) {
    return impl_->OverlapSphere(center, radius, mask, triggers);
}

void PhysicsWorld::Add(Collider& c) { impl_->Add(c, *this); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::Add(RigidBody& b) { impl_->Add(b, *this); }
void PhysicsWorld::Remove(RigidBody& b) { impl_->Remove(b); }
void PhysicsWorld::MarkChanged(Collider& c) { impl_->MarkChanged(c); }
void PhysicsWorld::MarkChanged(RigidBody& b) { impl_->MarkChanged(b); }
RigidBody* PhysicsWorld::OwnerOf(const Collider& c) { return impl_->OwnerOf(c); }

// A plain pointer that is not owned: it has to stay valid while it is set, and null turns the
// calls off.
void PhysicsWorld::SetObserver(PhysicsObserver* observer) { impl_->observer = observer; }

int PhysicsWorld::StepCount() const { return impl_->steps; }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }

}  // namespace Quillway::Platform
