#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <span>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_slots.h"
#include "platform/physics/trigger_ghosts.h"

namespace Quillway::Platform {

namespace {

using PairKey = std::pair<uint64_t, uint64_t>;
PairKey KeyOf(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Candidates a trigger has room for when it joins the world: a moving one (a shot) meets a few
// objects at a time, a level's volume without a body (the recycler around the playfield) dozens.
constexpr int kTriggerRoom = 16;
constexpr int kVolumeRoom = 64;
size_t TriggerRoom(bool onBody) { return onBody ? kTriggerRoom : kVolumeRoom; }

// Longest cast Bullet is asked for; longer (or infinite) casts end where the world's bounds end.
constexpr float kMaxCast = 1e5f;

// Bullet's broadphase grows its lists with the level, as the solver does (below), the step that
// meets more than any before allocating: its pair cache's hash tables grow with the pairs (so
// pairs are made and dropped once here, before any filter is set), and each tree makes its walk's
// stack at its first walk.
void Presize(btDbvtBroadphase& broadphase, btDispatcher& dispatcher) {
    constexpr int kPairs = 512;
    std::vector<btBroadphaseProxy> proxies(kPairs + 1);
    for (int i = 0; i <= kPairs; ++i) {
        proxies[i].m_uniqueId = i + 1;
        proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
    }
    btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
    for (int i = 1; i <= kPairs; ++i) cache.addOverlappingPair(&proxies[0], &proxies[i]);
    for (int i = 1; i <= kPairs; ++i) cache.removeOverlappingPair(&proxies[0], &proxies[i], &dispatcher);
    for (btDbvt& tree : broadphase.m_sets) tree.m_stkStack.reserve(128);  // Bullet's DOUBLE_STACKSIZE
}

}  // namespace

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
    std::vector<TriggerCandidate> candidateScratch;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;  // in registration order
    std::vector<std::unique_ptr<BodySlot>> bodies;
    uint64_t nextId = 1;
    bool dirty = false;
    bool ownersChanged = false;  // a body came or went: every collider looks its owner up again
    bool filtersDirty = false;
    // Shapes and compounds that Bullet may still point at until the next rebuild.
    OwnerMemo owners;
    std::vector<const Transform*> ownerPath;  // FindOwner's, kept for its room
    std::vector<BuiltShape> graveyard;
    std::vector<std::unique_ptr<btCompoundShape>> compoundGraveyard;

    uint32_t matrix[32];
    std::vector<PairKey> ignored;  // sorted; kept with room so seating a passenger allocates nothing
    bool queriesHitTriggers = false;
    int steps = 0;
    PhysicsObserver* observer = nullptr;

    // Pairs sorted by key, in vectors reused from step to step so that a step allocates nothing
    // once they have grown to the level's size.
    struct Keyed {
        PairKey key;
        uint32_t seq;  // manifold order: for a pair met twice the first manifold wins
        Pair pair;
    };
    using PairList = std::vector<Keyed>;
    // The keys' order spelled out: the pair's own comparison goes through a three-way result.
    static bool KeyLess(const PairKey& x, const PairKey& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    }
    // Calls `f` with each pair of `list` whose key `other` lacks; both sorted and unique, so one
    // walk along the two.
    template <class F>
    static void ForEachMissing(const PairList& list, const PairList& other, F&& f) {
        auto o = other.begin();
        for (const Keyed& k : list) {
            while (o != other.end() && KeyLess(o->key, k.key)) ++o;
            if (o == other.end() || o->key != k.key) f(k.pair);
        }
    }
    static void SortUnique(PairList& list) {
        std::sort(list.begin(), list.end(), [](const Keyed& x, const Keyed& y) {
            return x.key != y.key ? KeyLess(x.key, y.key) : x.seq < y.seq;
        });
        list.erase(std::unique(list.begin(), list.end(), [](const Keyed& x, const Keyed& y) { return x.key == y.key; }),
                   list.end());
    }
    PairList touching;     // contacts of the last step
    PairList overlapping;  // trigger overlaps of the last step
    PairList nowTouching, nowOverlapping;
    std::vector<Delivery> deliveries;
    std::vector<Delivery> dispatching;  // Dispatch's list, kept for its capacity
    std::vector<Behaviour*> dispatchTargets;

    explicit Impl(Scene& s) : scene(s) {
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

    ~Impl() {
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

    // --- pairs ------------------------------------------------------------------------------

    struct EntityInfo {
        int layer = 0;
        BodySlot* body = nullptr;
        ColliderSlot* collider = nullptr;  // stand-alone collider
        bool trigger = false;
        bool known = false;
    };

    static EntityInfo InfoOf(const btCollisionObject* o) {
        EntityInfo e;
        if (o->getUserIndex() == kColliderSlot) {
            auto* c = static_cast<ColliderSlot*>(o->getUserPointer());
            e = {c->layer, c->body, c, c->trigger, true};
        } else if (o->getUserIndex() == kBodySlot) {
            auto* b = static_cast<BodySlot*>(o->getUserPointer());
            e = {b->layer, b, nullptr, false, true};
        }
        return e;
    }

    bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

    bool IsIgnored(uint64_t a, uint64_t b) const {
        return !ignored.empty() && std::binary_search(ignored.begin(), ignored.end(), KeyOf(a, b));
    }
    // True when the set of ignored pairs changed.
    bool SetIgnored(const PairKey& key, bool ignore) {
        auto it = std::lower_bound(ignored.begin(), ignored.end(), key);
        const bool present = it != ignored.end() && *it == key;
        if (ignore == present) return false;
        if (ignore)
            ignored.insert(it, key);
        else
            ignored.erase(it);
        return true;
    }

    bool AllIgnored(const EntityInfo& a, const EntityInfo& b) const {
        // Called by the broadphase for every new pair: no copies of the lists.
        auto list = [](const EntityInfo& e) {
            if (e.collider) return std::span<ColliderSlot* const>(&e.collider, 1);
            if (e.body) return std::span<ColliderSlot* const>(e.body->solids);
            return std::span<ColliderSlot* const>();
        };
        auto la = list(a), lb = list(b);
        if (la.empty() || lb.empty()) return false;
        for (auto* x : la)
            for (auto* y : lb)
                if (!IsIgnored(x->id, y->id)) return false;
        return true;
    }

    bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
        EntityInfo a = InfoOf(o0), b = InfoOf(o1);
        if (!a.known || !b.known) return true;
        if (a.body && a.body == b.body) return false;
        if ((!a.collider && a.body->solids.empty()) || (!b.collider && b.body->solids.empty())) return false;
        if (!a.body && !b.body && !a.trigger && !b.trigger) return false;
        if (!LayersCollide(a.layer, b.layer)) return false;
        if (!ignored.empty() && AllIgnored(a, b)) return false;
        return true;
    }

    // The collider behind a collision object and a Bullet shape part / index: a stand-alone
    // collider, or a child of a body's compound (part -1 and the child index; a triangle mesh
    // child reports its own part and triangle instead).
    static ColliderSlot* Resolve(const btCollisionObject* o, int part, int index) {
        if (o->getUserIndex() == kColliderSlot) return static_cast<ColliderSlot*>(o->getUserPointer());
        if (o->getUserIndex() != kBodySlot) return nullptr;
        auto* b = static_cast<BodySlot*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (part == -1 && index >= 0 && index < static_cast<int>(b->solids.size()))
            return b->solids[static_cast<size_t>(index)];
        for (auto* s : b->solids)
            if (s->shape.shape && s->shape.shape->isConcave()) return s;
        return b->solids.front();
    }

    btCollisionObject* ObjectOf(ColliderSlot& c) {
        if (c.object) return c.object.get();
        if (c.body && c.body->inWorld) return c.body->rb.get();
        return nullptr;
    }

    void RefreshProxy(btCollisionObject* o) {
        if (o && o->getBroadphaseHandle()) world.refreshBroadphaseProxy(o);
    }

    // --- structure --------------------------------------------------------------------------

    // Between changes to the registered bodies, a collider's owner changes only with its chain
    // of parents (its transform's LineageVersion): the lookup runs only then. Within one pass
    // (owners.NewPass()) the links walked are remembered, so a deep chain of colliders costs its
    // length, not its square.
    BodySlot* FindOwner(const Collider& c) {
        BodySlot* owner = nullptr;
        for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
            if (owners.Find(t, owner)) break;
            ownerPath.push_back(t);
            if ((owner = BodyOn(t->Owner()))) break;
        }
        for (const Transform* t : ownerPath) owners.Put(t, owner);
        ownerPath.clear();
        return owner;
    }

    static BodySlot* BodyOn(const SceneObject& o) {
        for (auto& comp : o.Components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->slot_) return rb->slot_;
        return nullptr;
    }

    static uint64_t BodyKey(const RigidBody& r) {
        KeyMixer k;
        k.Add(r.mass).Add(r.isKinematic).Add(r.useGravity).Add(r.linearDamping).Add(r.angularDamping);
        k.Add(r.freezeRotationX).Add(r.freezeRotationY).Add(r.freezeRotationZ);
        return k.h;
    }

    // Wakes the bodies touching an object that moves or goes away, so that none stays asleep
    // in the air.
    void WakeTouching(const btCollisionObject* o) {
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0() == o)
                const_cast<btCollisionObject*>(m->getBody1())->activate();
            else if (m->getBody1() == o)
                const_cast<btCollisionObject*>(m->getBody0())->activate();
        }
    }

    void Teardown(ColliderSlot& c) {
        if (c.object) {
            WakeTouching(c.object.get());
            world.removeCollisionObject(c.object.get());
            c.object.reset();
        } else if (c.body) {
            c.body->rebuild = true;
        }
        c.candidates.clear();
        if (c.shape.shape) graveyard.push_back(std::move(c.shape));
        c.shape = BuiltShape{};
        c.childIndex = -1;
        c.built = false;
    }

    // A world pose for Bullet; a non-finite one (a broken transform) becomes the origin.
    static btTransform SafePose(Vec3 p, Quat q) {
        if (Finite(p) && Finite(q)) return ToBt(p, q);
        return ToBt(Vec3{}, Quat::Identity());
    }

    btTransform StandalonePose(const ColliderSlot& c) const {
        const Transform& t = c.collider->GetTransform();
        return SafePose(t.TransformPoint(c.collider->center), t.Rotation());
    }

    btTransform ChildPose(const ColliderSlot& c, Vec3 bodyPos, Quat bodyRot) const {
        const Transform& t = c.collider->GetTransform();
        Quat inv = bodyRot.Inverse();
        Vec3 p = inv * (t.TransformPoint(c.collider->center) - bodyPos);
        return SafePose(p, (inv * t.Rotation()).Normalized());
    }

    void CreateStandalone(ColliderSlot& c) {
        std::unique_ptr<btCollisionObject> o =
            c.trigger ? std::make_unique<btGhostObject>() : std::make_unique<btCollisionObject>();
        o->setCollisionShape(c.shape.shape.get());
        o->setWorldTransform(StandalonePose(c));
        o->setUserPointer(&c);
        o->setUserIndex(kColliderSlot);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        // Stand-alone colliders sleep, so that their bounds are refreshed only when they move;
        // a trigger's candidates are tested after every step whatever it sleeps.
        o->forceActivationState(ISLAND_SLEEPING);
        if (c.trigger) {
            // A trigger's lists are sized when it joins (a bullet meets several objects in
            // flight): later steps then only reuse them.
            static_cast<btGhostObject&>(*o).getOverlappingPairs().reserve(
                static_cast<int>(TriggerRoom(c.body != nullptr)));
            c.candidates.reserve(TriggerRoom(c.body != nullptr));
        }
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        c.object = std::move(o);
    }

    void BuildCollider(ColliderSlot& c, BodySlot* owner) {
        Collider& col = *c.collider;
        const Transform& t = col.GetTransform();
        c.body = owner;
        c.trigger = col.isTrigger;
        c.dirty = false;
        c.built = true;
        c.key = col.ShapeKey();
        c.scale = Abs(t.LossyScale());
        c.layer = col.Object().Layer() & 31;
        c.version = t.Version();
        bool dynamicBody = owner && !owner->body->isKinematic && !c.trigger;
        c.shape = col.BuildShape(c.scale, dynamicBody);
        if (!c.shape.shape) return;  // nothing usable: the collider takes no part
        if (!owner || c.trigger)
            CreateStandalone(c);
        else
            owner->rebuild = true;
    }

    void ApplyBodySettings(BodySlot& b) {
        RigidBody& r = *b.body;
        btRigidBody& rb = *b.rb;
        rb.setDamping(std::max(0.0f, r.linearDamping), std::max(0.0f, r.angularDamping));
        rb.setAngularFactor(btVector3(r.freezeRotationX ? 0 : 1, r.freezeRotationY ? 0 : 1, r.freezeRotationZ ? 0 : 1));
        if (r.useGravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world.getGravity());
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    void RebuildBody(BodySlot& b) {
        b.rebuild = false;
        RigidBody& r = *b.body;
        if (b.inWorld) {
            world.removeRigidBody(b.rb.get());
            b.inWorld = false;
        }
        b.solids.clear();
        for (auto& c : colliders)
            if (c->built && c->body == &b && !c->trigger && c->shape.shape) b.solids.push_back(c.get());
        // Children are placed relative to the body's transform; the simulated pose of an existing
        // body is kept (the sync moves it when the transform was moved).
        const Transform& bt = r.GetTransform();
        Vec3 bp = bt.Position();
        Quat bq = bt.Rotation();
        bool fresh = !b.rb;
        btTransform pose = fresh ? SafePose(bp, bq) : b.rb->getWorldTransform();
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            compound->addChildShape(ChildPose(*b.solids[i], bp, bq), b.solids[i]->shape.shape.get());
            b.solids[i]->childIndex = static_cast<int>(i);
        }
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        btCollisionShape* shape =
            b.solids.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : compound.get();

        bool kinematic = r.isKinematic;
        float mass = kinematic ? 0.0f : std::max(r.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) shape->calculateLocalInertia(mass, inertia);
        if (!b.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = pose;
            b.rb = std::make_unique<btRigidBody>(info);
            b.rb->setUserPointer(&b);
            b.rb->setUserIndex(kBodySlot);
        } else {
            b.rb->setCollisionShape(shape);
            b.rb->setMassProps(mass, inertia);
        }
        if (b.compound) compoundGraveyard.push_back(std::move(b.compound));
        b.compound = std::move(compound);

        btRigidBody& rb = *b.rb;
        int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        if (kinematic) {
            if (!b.kinematic || !b.inWorld) {
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
            }
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb.forceActivationState(ACTIVE_TAG);
            rb.activate(true);
        }
        ApplyBodySettings(b);
        rb.updateInertiaTensor();
        if (r.hasVelocity_) {
            if (!kinematic) rb.setLinearVelocity(ToBt(r.velocity_));
            r.hasVelocity_ = false;
        }
        world.addRigidBody(&rb, kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
        if (!r.useGravity) rb.setGravity(btVector3(0, 0, 0));
        b.inWorld = true;
        b.kinematic = kinematic;
        b.key = BodyKey(r);
        b.layer = r.Object().Layer() & 31;
        if (fresh) b.version = bt.Version();
    }

    // Brings Bullet in line with the registered components: owners, shapes, bodies, filters.
    void Flush() {
        if (!dirty) return;
        dirty = false;
        const bool allOwners = ownersChanged;
        ownersChanged = false;
        owners.NewPass();
        for (auto& cp : colliders) {
            ColliderSlot& c = *cp;
            const unsigned lineage = c.collider->GetTransform().LineageVersion();
            BodySlot* owner =
                allOwners || !c.built || c.dirty || lineage != c.lineage ? FindOwner(*c.collider) : c.body;
            c.lineage = lineage;
            if (c.built && !c.dirty && owner == c.body && c.collider->isTrigger == c.trigger) continue;
            Teardown(c);
            BuildCollider(c, owner);
        }
        for (auto& b : bodies)
            if (b->rebuild) RebuildBody(*b);
        if (filtersDirty) {
            filtersDirty = false;
            for (auto& b : bodies)
                if (b->inWorld) RefreshProxy(b->rb.get());
            for (auto& c : colliders)
                if (c->object) RefreshProxy(c->object.get());
        }
        graveyard.clear();
        compoundGraveyard.clear();
    }

    void ForgetPairsOf(uint64_t id) {
        auto drop = [id](PairList& list) {
            std::erase_if(list, [id](const Keyed& k) { return k.key.first == id || k.key.second == id; });
        };
        drop(touching);
        drop(overlapping);
        std::erase_if(ignored, [id](const PairKey& k) { return k.first == id || k.second == id; });
    }

    void Add(Collider& c, PhysicsWorld& self) {
        if (c.slot_) return;
        auto slot = std::make_unique<ColliderSlot>();
        slot->collider = &c;
        slot->id = nextId++;
        // A trigger's room, now: a level's first step (which builds what joined) may come many
        // frames after its load.
        if (c.isTrigger) slot->candidates.reserve(TriggerRoom(c.AttachedRigidBody() != nullptr));
        c.slot_ = slot.get();
        c.world_ = &self;
        colliders.push_back(std::move(slot));
        dirty = true;
    }

    void Remove(Collider& c) {
        if (!c.slot_) return;
        ColliderSlot* slot = c.slot_;
        Teardown(*slot);
        ForgetPairsOf(slot->id);
        auto it = std::find_if(colliders.begin(), colliders.end(), [slot](auto& p) { return p.get() == slot; });
        // The body's compound keeps the old shape (in the graveyard) until the rebuild at the next
        // flush, which comes before any step or query.
        if (slot->body) std::erase(slot->body->solids, slot);
        std::unique_ptr<ColliderSlot> owned = std::move(*it);
        colliders.erase(it);
        c.slot_ = nullptr;
        c.world_ = nullptr;
        dirty = true;
    }

    void Add(RigidBody& b, PhysicsWorld& self) {
        if (b.slot_) return;
        auto slot = std::make_unique<BodySlot>();
        slot->body = &b;
        slot->id = nextId++;
        // Room for the car with a full trunk: seating a passenger refills the list of its solids.
        slot->solids.reserve(16);
        b.slot_ = slot.get();
        b.world_ = &self;
        bodies.push_back(std::move(slot));
        dirty = ownersChanged = true;
    }

    void Remove(RigidBody& b) {
        if (!b.slot_) return;
        BodySlot* slot = b.slot_;
        if (slot->inWorld) {
            WakeTouching(slot->rb.get());
            world.removeRigidBody(slot->rb.get());
        }
        slot->inWorld = false;
        for (auto& c : colliders)
            if (c->body == slot) {
                Teardown(*c);
                c->body = nullptr;
            }
        slot->solids.clear();
        if (slot->compound) compoundGraveyard.push_back(std::move(slot->compound));
        auto it = std::find_if(bodies.begin(), bodies.end(), [slot](auto& p) { return p.get() == slot; });
        std::unique_ptr<BodySlot> owned = std::move(*it);
        bodies.erase(it);
        b.slot_ = nullptr;
        b.world_ = nullptr;
        dirty = ownersChanged = true;
    }

    void MarkChanged(Collider& c) {
        if (!c.slot_) return;
        c.slot_->dirty = true;
        dirty = true;
    }

    void MarkChanged(RigidBody& b) {
        if (!b.slot_) return;
        b.slot_->rebuild = true;
        for (auto& c : colliders)
            if (c->body == b.slot_) c->dirty = true;
        dirty = true;
    }

    RigidBody* OwnerOf(const Collider& c) {
        if (c.slot_ && c.slot_->built) return c.slot_->body ? c.slot_->body->body : nullptr;
        owners.NewPass();
        BodySlot* b = FindOwner(c);
        return b ? b->body : nullptr;
    }

    // --- the step ---------------------------------------------------------------------------

    void SyncBodies() {
        for (auto& bp : bodies) {
            BodySlot& b = *bp;
            RigidBody& r = *b.body;
            if (BodyKey(r) != b.key) {
                if (r.isKinematic != b.kinematic) {
                    // The shapes may depend on the mode (triangle meshes on dynamic bodies).
                    for (auto& c : colliders)
                        if (c->body == &b) c->dirty = true;
                }
                b.rebuild = true;
                dirty = true;
                Flush();
            }
            if (!b.inWorld) continue;
            btRigidBody& rb = *b.rb;
            Transform& t = r.GetTransform();
            int layer = r.Object().Layer() & 31;
            if (layer != b.layer) {
                b.layer = layer;
                RefreshProxy(&rb);
            }
            btTransform target = rb.getWorldTransform();
            bool moved = false, requested = false;
            if (t.Version() != b.version) {
                if (Finite(t.Position()) && Finite(t.Rotation())) {
                    target = ToBt(t.Position(), t.Rotation());
                    moved = true;
                } else {
                    b.version = t.Version();
                    Log::Error("RigidBody on '" + r.Object().Name() +
                               "': its transform is not finite; the body stays where it was.");
                }
            }
            if (r.hasMovePosition_) {
                target.setOrigin(ToBt(r.movePosition_));
                moved = requested = true;
            }
            if (r.hasMoveRotation_) {
                target.setRotation(ToBt(r.moveRotation_));
                moved = requested = true;
            }
            r.hasMovePosition_ = r.hasMoveRotation_ = false;
            if (!moved) continue;
            // A kinematic body gets its velocity for the step from Bullet, which compares this
            // pose with the one of the last step; a dynamic one is placed there.
            rb.setWorldTransform(target);
            if (!b.kinematic) {
                rb.setInterpolationWorldTransform(target);
                rb.activate(true);
            }
            if (requested) t.SetPositionAndRotation(FromBt(target.getOrigin()), FromBt(target.getRotation()));
            b.version = t.Version();
        }
    }

    void SyncColliders() {
        bool anyMoved = false;
        owners.NewPass();
        for (auto& cp : colliders) {
            ColliderSlot& c = *cp;
            if (!c.built) continue;
            Collider& col = *c.collider;
            if (col.ShapeKey() != c.key) {
                c.dirty = true;
                dirty = true;
                continue;
            }
            int layer = col.Object().Layer() & 31;
            if (layer != c.layer) {
                c.layer = layer;
                if (c.object) RefreshProxy(c.object.get());
            }
            const Transform& t = col.GetTransform();
            unsigned v = t.Version();
            if (v == c.version) continue;
            c.version = v;
            if (!Finite(t.TransformPoint(col.center)) || !Finite(t.Rotation())) {
                Log::Error("Collider on '" + col.Object().Name() +
                           "': its transform is not finite; it stays where it was.");
                continue;
            }
            // A moved transform may also have a new parent, and with it a new body.
            bool reowned = false;
            if (const unsigned lineage = t.LineageVersion(); lineage != c.lineage) {
                c.lineage = lineage;
                reowned = FindOwner(col) != c.body;
            }
            if (!(Abs(t.LossyScale()) == c.scale) || reowned) {
                c.dirty = true;
                dirty = true;
                continue;
            }
            if (c.object) {
                if (!c.trigger && !c.body) anyMoved = c.moved = true;
                c.object->setWorldTransform(StandalonePose(c));
                world.updateSingleAabb(c.object.get());
            } else if (c.body && c.body->inWorld && c.childIndex >= 0 && &col.Object() != &c.body->body->Object()) {
                const Transform& bt = c.body->body->GetTransform();
                c.body->compound->updateChildTransform(c.childIndex, ChildPose(c, bt.Position(), bt.Rotation()));
                world.updateSingleAabb(c.body->rb.get());
            }
        }
        if (anyMoved) WakeTouchingMoved();
        Flush();
    }

    // WakeTouching for every stand-alone collider the sync moved, in one pass over the manifolds
    // (one pass per moved collider grew with the square of a crowd's size).
    void WakeTouchingMoved() {
        auto moved = [](const btCollisionObject* o) {
            return o->getUserIndex() == kColliderSlot && static_cast<ColliderSlot*>(o->getUserPointer())->moved;
        };
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (moved(m->getBody0()))
                const_cast<btCollisionObject*>(m->getBody1())->activate();
            else if (moved(m->getBody1()))
                const_cast<btCollisionObject*>(m->getBody0())->activate();
        }
        for (auto& cp : colliders) cp->moved = false;
    }

    void WriteBack() {
        for (auto& bp : bodies) {
            BodySlot& b = *bp;
            if (b.kinematic || !b.inWorld || !b.rb->isActive()) continue;
            const btTransform& pose = b.rb->getWorldTransform();
            Transform& t = b.body->GetTransform();
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
            b.version = t.Version();
        }
    }

    static bool Gone(const ColliderSlot& c) { return c.collider->Object().IsDestroyed(); }

    void CollectReports() {
        nowTouching.clear();
        nowOverlapping.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            const btManifoldPoint& p0 = m->getContactPoint(0);
            ColliderSlot* a = Resolve(m->getBody0(), p0.m_partId0, p0.m_index0);
            ColliderSlot* b = Resolve(m->getBody1(), p0.m_partId1, p0.m_index1);
            if (!a || !b || a == b || Gone(*a) || Gone(*b)) continue;
            if (!LayersCollide(a->layer, b->layer) || IsIgnored(a->id, b->id)) continue;
            int deepest = 0;
            for (int k = 1; k < points; ++k)
                if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
            const btManifoldPoint& p = m->getContactPoint(deepest);
            Vec3 point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            Vec3 normal = FromBt(p.m_normalWorldOnB);  // from b toward a
            if (b->id < a->id) {
                std::swap(a, b);
                normal = -normal;
            }
            Pair pair{a, b, point, normal};
            auto& into = (a->trigger || b->trigger) ? nowOverlapping : nowTouching;
            into.push_back({PairKey{a->id, b->id}, static_cast<uint32_t>(i), pair});
        }
        // Triggers: the exact test on their ghosts' candidates, one overlap per overlapping part.
        uint32_t seq = static_cast<uint32_t>(n);
        for (auto& tp : colliders) {
            ColliderSlot& t = *tp;
            if (!t.trigger || !t.object) continue;
            TestTrigger(world, static_cast<btGhostObject&>(*t.object), t.candidates, candidateScratch);
            for (const TriggerCandidate& candidate : t.candidates) {
                for (uint64_t bits = candidate.parts; bits; bits &= bits - 1) {
                    ColliderSlot* a = &t;
                    ColliderSlot* b = Resolve(candidate.other, -1, std::countr_zero(bits));
                    if (!b || a == b || Gone(*a) || Gone(*b)) continue;
                    if (!LayersCollide(a->layer, b->layer) || IsIgnored(a->id, b->id)) continue;
                    if (b->id < a->id) std::swap(a, b);
                    nowOverlapping.push_back({PairKey{a->id, b->id}, seq++, Pair{a, b, Vec3{}, Vec3{}}});
                }
            }
        }
        SortUnique(nowTouching);
        SortUnique(nowOverlapping);
        deliveries.clear();
        ForEachMissing(nowTouching, touching, [&](const Pair& p) { AddDeliveries(Delivery::Contact, p); });
        ForEachMissing(nowOverlapping, overlapping, [&](const Pair& p) { AddDeliveries(Delivery::Enter, p); });
        ForEachMissing(overlapping, nowOverlapping, [&](const Pair& p) {
            if (!Gone(*p.a) && !Gone(*p.b)) AddDeliveries(Delivery::Exit, p);
        });
        touching.swap(nowTouching);
        overlapping.swap(nowOverlapping);
    }

    static SceneObject* PartyObject(const ColliderSlot& c) {
        return c.body ? &c.body->body->Object() : &c.collider->Object();
    }

    void AddSide(Delivery::Kind kind, const ColliderSlot& self, const ColliderSlot& other, Vec3 point, Vec3 normal) {
        Delivery d{kind,  nullptr, other.collider, other.body ? other.body->body : nullptr, PartyObject(other),
                   point, normal};
        d.target = &self.collider->Object();
        deliveries.push_back(d);
        if (self.body && &self.body->body->Object() != &self.collider->Object()) {
            d.target = &self.body->body->Object();
            deliveries.push_back(d);
        }
    }

    void AddDeliveries(Delivery::Kind kind, const Pair& p) {
        AddSide(kind, *p.a, *p.b, p.point, p.normal);
        AddSide(kind, *p.b, *p.a, p.point, -p.normal);
    }

    void Dispatch() {
        std::vector<Delivery> list = std::move(dispatching);
        list.clear();
        list.swap(deliveries);
        std::vector<Behaviour*> targets = std::move(dispatchTargets);
        for (const Delivery& d : list) {
            // A party destroyed by an earlier report of this step still hears of its own contact:
            // destruction waits for the end of the frame, and both sides of a touch must learn of it.
            SceneObject* target = d.target.Get();
            if (!target || !target->ActiveInHierarchy()) continue;
            targets.clear();
            for (auto& c : target->Components()) targets.push_back(c.get());
            for (Behaviour* b : targets) {
                Collider* other = d.other.Get();
                if (!other || !target->ActiveInHierarchy()) break;
                switch (d.kind) {
                    case Delivery::Contact: {
                        Collision c{other, d.otherBody.Get(), d.otherObject.Get(), d.point, d.normal};
                        b->OnContactBegin(c);
                        break;
                    }
                    case Delivery::Enter: b->OnTriggerEnter(*other); break;
                    case Delivery::Exit: b->OnTriggerExit(*other); break;
                }
            }
        }
        list.clear();
        dispatching = std::move(list);
        dispatchTargets = std::move(targets);
    }

    // --- queries ----------------------------------------------------------------------------

    bool HitTriggers(QueryTriggers q) const {
        return q == QueryTriggers::Collide || (q == QueryTriggers::Global && queriesHitTriggers);
    }

    static bool Accept(const ColliderSlot& c, LayerBits mask, bool triggers) {
        return mask.Contains(c.layer) && (triggers || !c.trigger) && !Gone(c);
    }

    // Whether any collider of a proxy's object could pass the query's filter.
    static bool ProxyMayPass(const btBroadphaseProxy* proxy, LayerBits mask, bool triggers) {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderSlot)
            return Accept(*static_cast<const ColliderSlot*>(o->getUserPointer()), mask, triggers);
        if (o->getUserIndex() != kBodySlot) return false;
        for (auto* s : static_cast<const BodySlot*>(o->getUserPointer())->solids)
            if (Accept(*s, mask, triggers)) return true;
        return false;
    }

    static RayHit MakeHit(const ColliderSlot& c, Vec3 point, Vec3 normal, float distance) {
        RayHit h;
        h.point = point;
        h.normal = normal.Normalized();
        h.distance = distance;
        h.collider = c.collider;
        h.object = &c.collider->Object();
        h.body = c.body ? c.body->body : nullptr;
        return h;
    }

    // A cast length Bullet can handle: infinite casts end beyond the world's bounds.
    float CastLength(Vec3 origin, float maxDistance) {
        if (maxDistance <= kMaxCast) return maxDistance;
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        float reach = 0;
        for (int i = 0; i < 8; ++i) {
            Vec3 corner{(i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z()};
            reach = std::max(reach, Distance(origin, corner));
        }
        return std::min(kMaxCast, reach + 1.0f);
    }

    struct ClosestRay : btCollisionWorld::RayResultCallback {
        LayerBits mask;
        bool triggers;
        btVector3 from, to;
        ColliderSlot* best = nullptr;
        btVector3 normal;
        ClosestRay(LayerBits m, bool t, btVector3 f, btVector3 e) : mask(m), triggers(t), from(f), to(e) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderSlot* c = Resolve(r.m_collisionObject, part, index);
            if (!c || !Accept(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    };

    struct ClosestConvex : btCollisionWorld::ConvexResultCallback {
        LayerBits mask;
        bool triggers;
        ColliderSlot* best = nullptr;
        btVector3 point, normal;
        ClosestConvex(LayerBits m, bool t) : mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderSlot* c = Resolve(r.m_hitCollisionObject, part, index);
            if (!c || !Accept(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            best = c;
            point = r.m_hitPointLocal;  // world space for convex casts
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    };

    struct AllConvex : btCollisionWorld::ConvexResultCallback {
        LayerBits mask;
        bool triggers;
        std::vector<std::pair<ColliderSlot*, btCollisionWorld::LocalConvexResult>> hits;
        std::vector<std::pair<btVector3, btVector3>> frames;  // point and world normal per hit
        AllConvex(LayerBits m, bool t) : mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderSlot* c = Resolve(r.m_hitCollisionObject, part, index);
            if (!c || !Accept(*c, mask, triggers)) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            for (size_t i = 0; i < hits.size(); ++i) {
                if (hits[i].first != c) continue;
                if (r.m_hitFraction < hits[i].second.m_hitFraction) {
                    hits[i].second.m_hitFraction = r.m_hitFraction;
                    frames[i] = {r.m_hitPointLocal, n};
                }
                return m_closestHitFraction;
            }
            hits.emplace_back(c, r);
            frames.emplace_back(r.m_hitPointLocal, n);
            return m_closestHitFraction;
        }
    };

    struct Overlaps : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* query;
        LayerBits mask;
        bool triggers;
        std::vector<std::pair<ColliderSlot*, btVector3>> found;
        Overlaps(const btCollisionObject* q, LayerBits m, bool t) : query(q), mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                                 const btCollisionObjectWrapper* w1, int part1, int index1) override {
            bool firstIsQuery = w0->getCollisionObject() == query;
            const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
            if (cp.getDistance() > 0) return 0;
            ColliderSlot* c = Resolve(other, firstIsQuery ? part1 : part0, firstIsQuery ? index1 : index0);
            if (!c || !Accept(*c, mask, triggers)) return 0;
            for (auto& f : found)
                if (f.first == c) return 0;
            found.emplace_back(c, firstIsQuery ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
            return 0;
        }
    };

    std::vector<std::pair<ColliderSlot*, btVector3>> SphereOverlaps(Vec3 center, float radius, LayerBits mask,
                                                                    bool triggers) {
        btSphereShape sphere(Extent(radius, 1e-4f));
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(ToBt(center, Quat::Identity()));
        Overlaps cb(&probe, mask, triggers);
        world.contactTest(&probe, cb);
        return cb.found;
    }

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out, QueryTriggers triggers) {
        Flush();
        Vec3 d = direction.Normalized();
        if (!Finite(origin) || !Finite(d) || d.SqrLength() == 0 || !(maxDistance > 0)) return false;
        mask.Clear(2);
        float length = CastLength(origin, maxDistance);
        btVector3 from = ToBt(origin), to = ToBt(origin + d * length);
        if (observer)
            observer->OnQuery({.kind = PhysicsQuery::Kind::Ray,
                               .hitTriggers = HitTriggers(triggers),
                               .mask = mask,
                               .from = origin,
                               .to = origin + d * length});
        ClosestRay cb(mask, HitTriggers(triggers), from, to);
        world.rayTest(from, to, cb);
        if (!cb.best) return false;
        float distance = cb.m_closestHitFraction * length;
        out = MakeHit(*cb.best, origin + d * distance, FromBt(cb.normal), distance);
        return true;
    }

    bool BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance, LayerBits mask,
                 RayHit& out, QueryTriggers triggers) {
        Flush();
        Vec3 d = direction.Normalized();
        if (!Finite(center) || !Finite(d) || !Finite(orientation) || d.SqrLength() == 0 || !(maxDistance > 0))
            return false;
        mask.Clear(2);
        float length = CastLength(center, maxDistance);
        Vec3 half = Abs(halfExtents);
        half = {Extent(half.x), Extent(half.y), Extent(half.z)};
        btBoxShape box(ToBt(half));
        box.setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
        if (observer)
            observer->OnQuery({.kind = PhysicsQuery::Kind::Box,
                               .hitTriggers = HitTriggers(triggers),
                               .mask = mask,
                               .from = center,
                               .to = center + d * length,
                               .orientation = orientation.Normalized(),
                               .halfExtents = half,
                               .margin = box.getMargin()});
        ClosestConvex cb(mask, HitTriggers(triggers));
        world.convexSweepTest(&box, ToBt(center, orientation.Normalized()),
                              ToBt(center + d * length, orientation.Normalized()), cb);
        if (!cb.best) return false;
        out = MakeHit(*cb.best, FromBt(cb.point), FromBt(cb.normal), cb.m_closestHitFraction * length);
        return true;
    }

    std::vector<RayHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerBits mask,
                                      QueryTriggers triggers) {
        Flush();
        mask.Clear(2);
        bool hitTriggers = HitTriggers(triggers);
        Vec3 d = direction.Normalized();
        std::vector<RayHit> out;
        if (!Finite(origin) || !std::isfinite(radius)) return out;
        if (!Finite(d)) d = Vec3{};
        if (observer) {
            const bool sweeps = d.SqrLength() > 0 && maxDistance > 0;
            observer->OnQuery({.kind = PhysicsQuery::Kind::SphereAll,
                               .hitTriggers = hitTriggers,
                               .mask = mask,
                               .from = origin,
                               .to = sweeps ? origin + d * CastLength(origin, maxDistance) : origin,
                               .radius = Extent(radius, 1e-4f)});
        }
        for (auto& [slot, point] : SphereOverlaps(origin, radius, mask, hitTriggers))
            out.push_back(MakeHit(*slot, FromBt(point), d.SqrLength() > 0 ? -d : Vec3::Up(), 0));
        if (d.SqrLength() == 0 || !(maxDistance > 0)) return out;
        float length = CastLength(origin, maxDistance);
        btSphereShape sphere(Extent(radius, 1e-4f));
        AllConvex cb(mask, hitTriggers);
        world.convexSweepTest(&sphere, ToBt(origin, Quat::Identity()), ToBt(origin + d * length, Quat::Identity()), cb);
        std::vector<RayHit> swept;
        for (size_t i = 0; i < cb.hits.size(); ++i) {
            ColliderSlot* c = cb.hits[i].first;
            if (std::any_of(out.begin(), out.end(), [c](const RayHit& h) { return h.collider == c->collider; }))
                continue;
            swept.push_back(MakeHit(*c, FromBt(cb.frames[i].first), FromBt(cb.frames[i].second),
                                    cb.hits[i].second.m_hitFraction * length));
        }
        std::stable_sort(swept.begin(), swept.end(),
                         [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
        out.insert(out.end(), swept.begin(), swept.end());
        return out;
    }

    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers) {
        Flush();
        mask.Clear(2);
        std::vector<Collider*> out;
        if (!Finite(center) || !std::isfinite(radius)) return out;
        if (observer)
            observer->OnQuery({.kind = PhysicsQuery::Kind::OverlapSphere,
                               .hitTriggers = HitTriggers(triggers),
                               .mask = mask,
                               .from = center,
                               .to = center,
                               .radius = Extent(radius, 1e-4f)});
        for (auto& [slot, point] : SphereOverlaps(center, radius, mask, HitTriggers(triggers)))
            out.push_back(slot->collider);
        return out;
    }
};

// --- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::StepPhysics(Scene&, float dt) {
    Impl& w = *impl_;
    w.Flush();
    w.SyncBodies();
    w.SyncColliders();
    if (w.observer) w.observer->BeforeStep(dt);
    // maxSubSteps 0: exactly one step of dt, no interpolation.
    w.world.stepSimulation(dt, 0);
    ++w.steps;
    w.WriteBack();
    w.CollectReports();
}

void PhysicsWorld::DispatchPhysicsReports(Scene&) { impl_->Dispatch(); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (LayersCollide(a, b) == collide) return;
    auto& m = impl_->matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    impl_->filtersDirty = impl_->dirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->LayersCollide(a, b); }

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (!a.slot_ || !b.slot_ || &a == &b) return;
    PairKey key = KeyOf(a.slot_->id, b.slot_->id);
    if (!impl_->SetIgnored(key, ignore)) return;
    if (impl_->observer) impl_->observer->OnIgnore(a, b, ignore);
    impl_->Flush();
    // Bullet re-asks the pair filter only for new proxies.
    impl_->RefreshProxy(impl_->ObjectOf(*a.slot_));
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
    return a.slot_ && b.slot_ && impl_->IsIgnored(a.slot_->id, b.slot_->id);
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }

void PhysicsWorld::SetGravity(Vec3 gravity) {
    impl_->world.setGravity(ToBt(gravity));
    for (auto& b : impl_->bodies)
        if (b->inWorld) impl_->ApplyBodySettings(*b);
}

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

void PhysicsWorld::SetObserver(PhysicsObserver* observer) { impl_->observer = observer; }

int PhysicsWorld::StepCount() const { return impl_->steps; }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }

}  // namespace Quillway::Platform
