#include "physics_floor.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "level_session.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/trigger_ghosts.h"

using namespace Quillway::Platform;
using Clock = std::chrono::steady_clock;

namespace Quillway::Bench {

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btTransform Bt(Vec3 p, Quat q) { return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p)); }
// Drops the sign of a mirrored scale so that shapes are built with positive sizes: (-2, 1, 1)
// becomes (2, 1, 1).
Vec3 AbsScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// A body of the world with its colliders as one compound, or a stand-alone collider.
struct Thing {
    enum Kind { Static, Trigger, Kinematic, Dynamic } kind = Static;
    int layer = 0;
    // Number of solid colliders the body was built from, 1 for a stand-alone collider. Body()
    // compares it to notice a changed body, and ApplyIgnore() multiplies two of them to get the
    // collider pairs between two things.
    int parts = 1;
    // Owns the shapes. The compound below only points at its children, so it is declared after
    // them and destroyed first.
    std::vector<BuiltShape> shapes;
    std::unique_ptr<btCompoundShape> compound;
    // What Bullet is given: the compound of a body or the single built shape of a stand-alone
    // collider. Owned by one of the two members above.
    btCollisionShape* shape = nullptr;
    float mass = 0, linearDamping = 0, angularDamping = 0;
    bool gravity = true;
    btVector3 angularFactor{1, 1, 1};
};

struct Pose {
    // Index into Data::things; entries there are never erased, so it stays valid for the whole
    // recording.
    uint32_t thing;
    btTransform pose;
};

// A change in whether two colliders ignore each other, stored as the indices of the things they
// belong to. Several entries may name the same pair of things, one for each pair of their
// colliders.
struct Ignore {
    size_t step;  // applies before this step
    uint32_t a, b;
    bool ignore;
};

struct Step {
    float dt;
    // Slices of Data::poses and Data::queries: firstPose 120 with poses 40 covers entries 120 to
    // 159.
    size_t firstPose, poses, firstQuery, queries;
};

}  // namespace

struct PhysicsRecording::Data : PhysicsObserver {
    Scene& scene;
    // Null when the scene has no physics world, which leaves the recording empty, and again after
    // Stop().
    PhysicsWorld* world;
    btVector3 gravity{0, -9.81f, 0};
    // Row a holds bit b when layer a collides with layer b: if LayersCollide(0, 3) holds,
    // matrix[0] contains 8. Read once at construction, so the replay uses one matrix throughout.
    uint32_t matrix[32] = {};
    std::vector<std::unique_ptr<Thing>> things;
    std::vector<Pose> poses;
    std::vector<Step> steps;
    std::vector<PhysicsQuery> queries;
    std::vector<Ignore> ignores;
    // Keyed by address, which a later object may reuse, so the Ref beside each index must still
    // resolve to the same object before the entry is used.
    std::unordered_map<const Collider*, std::pair<uint32_t, Ref<Collider>>> colliders;
    std::unordered_map<const RigidBody*, std::pair<uint32_t, Ref<RigidBody>>> bodies;
    std::unordered_map<RigidBody*, std::vector<Collider*>> groups;  // scratch of a step
    double seconds = 0;
    long long allocations = 0;
    bool paused = false;

    explicit Data(Scene& s) : scene(s), world(s.FindModule<PhysicsWorld>()) {
        if (!world) return;
        Vec3 g = world->Gravity();
        gravity = Bt(g);
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b)
                if (world->LayersCollide(a, b)) matrix[a] |= 1u << b;
        // Comes last, once gravity and the matrix are filled in, because callbacks may arrive from
        // here on.
        world->SetObserver(this);
    }

    // Counts what the recorder itself spends, to be taken out of the frame's figures.
    struct Own {
        Data& d;
        Clock::time_point start = Clock::now();
        long long allocs = Bench::Allocations();
        explicit Own(Data& data) : d(data) {}
        ~Own() {
            d.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            d.allocations += Bench::Allocations() - allocs;
        }
    };

    // Returns the collider's thing, building one the first time it is seen. A collider whose
    // trigger flag has changed gets a new thing, while the old one stays for the poses that
    // already refer to it. UINT32_MAX means no shape could be built, and then nothing is cached.
    uint32_t Standalone(Collider& c) {
        auto it = colliders.find(&c);
        if (it != colliders.end() && it->second.second.Get() == &c &&
            (things[it->second.first]->kind == Thing::Trigger) == c.isTrigger)
            return it->second.first;
        auto t = std::make_unique<Thing>();
        t->kind = c.isTrigger ? Thing::Trigger : Thing::Static;
        // Keeps the layer within 0 to 31, the range of the matrix rows and of the group bit
        // shifted from it in the replay.
        t->layer = c.Object().Layer() & 31;
        BuiltShape shape = c.BuildShape(AbsScale(c.GetTransform().LossyScale()), false);
        if (!shape.shape) return UINT32_MAX;
        t->shape = shape.shape.get();
        t->shapes.push_back(std::move(shape));
        things.push_back(std::move(t));
        const auto index = static_cast<uint32_t>(things.size() - 1);
        colliders[&c] = {index, Ref<Collider>(&c)};
        return index;
    }

    // Returns the body's thing, rebuilding it when the number of solid colliders or the kinematic
    // flag differs from the known one. Other settings, such as mass or damping, are those of the
    // moment the thing was built.
    uint32_t Body(RigidBody& r, const std::vector<Collider*>& solids) {
        auto it = bodies.find(&r);
        if (it != bodies.end() && it->second.second.Get() == &r) {
            const Thing& known = *things[it->second.first];
            if (known.parts == static_cast<int>(solids.size()) && (known.kind == Thing::Kinematic) == r.isKinematic)
                return it->second.first;
        }
        auto t = std::make_unique<Thing>();
        t->kind = r.isKinematic ? Thing::Kinematic : Thing::Dynamic;
        t->layer = r.Object().Layer() & 31;
        t->compound = std::make_unique<btCompoundShape>();
        const Transform& bt = r.GetTransform();
        const Quat inv = bt.Rotation().Inverse();
        for (Collider* c : solids) {
            BuiltShape shape = c->BuildShape(AbsScale(c->GetTransform().LossyScale()), !r.isKinematic);
            if (!shape.shape) continue;
            const Transform& ct = c->GetTransform();
            // The collider's centre in the body's own frame, unscaled because the scale already
            // went into the shape. With an unrotated body at (10, 0, 0) and a centre at (10, 2, 0)
            // in the world, the child sits at (0, 2, 0).
            const Vec3 p = inv * (ct.TransformPoint(c->center) - bt.Position());
            t->compound->addChildShape(Bt(p, (inv * ct.Rotation()).Normalized()), shape.shape.get());
            t->shapes.push_back(std::move(shape));
        }
        // Counts the colliders handed in, including those skipped for want of a shape. With three
        // colliders and two shapes it must be 3, or the comparison above would fail at every step
        // and build a new thing each time.
        t->parts = static_cast<int>(solids.size());
        t->shape = t->compound.get();
        // Bullet takes mass 0 to mean an immovable body, so a dynamic body is held to at least
        // 1e-4.
        t->mass = r.isKinematic ? 0.0f : std::max(r.mass, 1e-4f);
        t->linearDamping = r.linearDamping;
        t->angularDamping = r.angularDamping;
        t->gravity = r.useGravity;
        t->angularFactor = {r.freezeRotationX ? 0.0f : 1.0f, r.freezeRotationY ? 0.0f : 1.0f,
                            r.freezeRotationZ ? 0.0f : 1.0f};
        things.push_back(std::move(t));
        const auto index = static_cast<uint32_t>(things.size() - 1);
        bodies[&r] = {index, Ref<RigidBody>(&r)};
        return index;
    }

    // Takes the snapshot the coming step starts from. Solid colliders on an enabled, active body
    // are gathered and recorded as one pose of that body; the rest, triggers on bodies included,
    // get a pose of their own.
    void BeforeStep(float dt) override {
        if (paused) return;
        Own own(*this);
        Step step{dt, poses.size(), 0, queries.size(), 0};
        // The lists are emptied but their keys kept, so their storage is reused from step to step.
        for (auto& [body, list] : groups) list.clear();
        scene.ForEach<Collider>(false, [&](Collider* c) {
            RigidBody* body = c->isTrigger ? nullptr : c->AttachedRigidBody();
            if (body && body->Enabled() && body->Object().ActiveInHierarchy()) {
                groups[body].push_back(c);
                return;
            }
            const uint32_t t = Standalone(*c);
            if (t == UINT32_MAX) return;
            const Transform& tr = c->GetTransform();
            poses.push_back({t, Bt(tr.TransformPoint(c->center), tr.Rotation())});
        });
        for (auto& [body, list] : groups) {
            // An empty list may belong to a body that no longer exists, as the key is a bare
            // pointer, so this test must come before the body is touched.
            if (list.empty()) continue;
            const uint32_t t = Body(*body, list);
            const Transform& tr = body->GetTransform();
            poses.push_back({t, Bt(tr.Position(), tr.Rotation())});
        }
        step.poses = poses.size() - step.firstPose;
        steps.push_back(step);
    }

    // Files the query under the latest step, whose slice stays contiguous because BeforeStep() set
    // its start to the end of the array. Queries before the first step have no step to belong to
    // and are left out.
    void OnQuery(const PhysicsQuery& q) override {
        if (steps.empty() || paused) return;
        Own own(*this);
        queries.push_back(q);
        ++steps.back().queries;
    }

    // Only looks up, never builds. A solid collider attached to a body answers with the body's
    // thing, since the replay knows the pair by bodies; UINT32_MAX means no entry exists.
    uint32_t ThingOf(const Collider& c) {
        if (!c.isTrigger)
            if (RigidBody* r = c.AttachedRigidBody()) {
                auto it = bodies.find(r);
                return it == bodies.end() ? UINT32_MAX : it->second.first;
            }
        auto it = colliders.find(&c);
        return it == colliders.end() ? UINT32_MAX : it->second.first;
    }

    void OnIgnore(const Collider& a, const Collider& b, bool ignore) override {
        if (paused) return;
        Own own(*this);
        const uint32_t ta = ThingOf(a), tb = ThingOf(b);
        // The current step count is the index of the next step: a change made after three recorded
        // steps carries 3 and is applied before the fourth.
        if (ta != UINT32_MAX && tb != UINT32_MAX) ignores.push_back({steps.size(), ta, tb, ignore});
    }
};

PhysicsRecording::PhysicsRecording(Scene& scene) : data_(std::make_unique<Data>(scene)) {}
// Does not detach from the world; that is left to Stop(), which has to run first if the world
// lives on.
PhysicsRecording::~PhysicsRecording() = default;
void PhysicsRecording::Stop() {
    if (data_->world) data_->world->SetObserver(nullptr);
    // Makes a second Stop() do nothing and keeps the pointer from being used after the scene is
    // gone.
    data_->world = nullptr;
}
void PhysicsRecording::Pause(bool pause) { data_->paused = pause; }
double PhysicsRecording::Seconds() const { return data_->seconds; }
long long PhysicsRecording::Allocations() const { return data_->allocations; }
int PhysicsRecording::Steps() const { return static_cast<int>(data_->steps.size()); }
long long PhysicsRecording::Queries() const { return static_cast<long long>(data_->queries.size()); }
// Counts things built, so a body or collider rebuilt after a change counts again.
int PhysicsRecording::Objects() const { return static_cast<int>(data_->things.size()); }

// --- the floor ------------------------------------------------------------------------------

namespace {

// Stands in for Bullet's own group and mask test: the object's layer bit must be in the query's
// mask. Triggers carry the no-contact-response flag, so they pass only when asked for. Mask 5
// admits layers 0 and 2 and turns away layer 1.
bool MayHit(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) && (triggers || o->hasContactResponse());
}

// Bullet's closest-hit callback of a ray or a sweep, asking only what the query's mask and trigger
// rule let it hit.
template <class Closest>
struct Filtered : Closest {
    uint32_t mask;
    bool triggers;
    Filtered(const btVector3& f, const btVector3& t, uint32_t m, bool tr) : Closest(f, t), mask(m), triggers(tr) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return MayHit(p, mask, triggers); }
};
using RayProbe = Filtered<btCollisionWorld::ClosestRayResultCallback>;
using SweepHit = Filtered<btCollisionWorld::ClosestConvexResultCallback>;

// Collects each object along the sweep once, with its smallest fraction, so a thing hit at 0.6 and
// then 0.4 ends at 0.4. The list may already hold starting overlaps at 0, and these stay at 0.
struct SweepAll : btCollisionWorld::ConvexResultCallback {
    uint32_t mask;
    bool triggers;
    std::vector<std::pair<const btCollisionObject*, btScalar>>& hits;
    SweepAll(uint32_t m, bool t, std::vector<std::pair<const btCollisionObject*, btScalar>>& h)
        : mask(m), triggers(t), hits(h) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return MayHit(p, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        for (auto& h : hits)
            if (h.first == r.m_hitCollisionObject) {
                h.second = std::min(h.second, r.m_hitFraction);
                return m_closestHitFraction;
            }
        hits.emplace_back(r.m_hitCollisionObject, r.m_hitFraction);
        // The closest fraction is returned unchanged and never lowered, so a near hit does not
        // shorten the sweep and hide the objects behind it.
        return m_closestHitFraction;
    }
};

struct Touching : btCollisionWorld::ContactResultCallback {
    uint32_t mask;
    bool triggers;
    std::vector<std::pair<const btCollisionObject*, btScalar>>& found;
    Touching(uint32_t m, bool t, std::vector<std::pair<const btCollisionObject*, btScalar>>& f)
        : mask(m), triggers(t), found(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return MayHit(p, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet can report points of shapes that are close but still apart; a positive distance
        // is such a gap, not a touch.
        if (cp.getDistance() > 0) return 0;
        for (auto& f : found)
            if (f.first == w1->getCollisionObject()) return 0;
        found.emplace_back(w1->getCollisionObject(), 0);
        return 0;
    }
};

}  // namespace

struct PhysicsFloor::Impl {
    const PhysicsRecording::Data& data;
    explicit Impl(const PhysicsRecording& r) : data(r.Recorded()) {}

    struct World;
};

// One replay's world, made before the clock starts and taken down after it stops.
struct PhysicsFloor::Impl::World {
    // Decides which pairs the broadphase keeps. Installed in place of Bullet's default filter, it
    // must make the group and mask test itself, and both sides have to accept.
    struct Rule : btOverlapFilterCallback {
        World* w;
        explicit Rule(World* world) : w(world) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            const bool aBody = btRigidBody::upcast(a) != nullptr, bBody = btRigidBody::upcast(b) != nullptr;
            // Neither is a rigid body and both respond to contact, so this is a pair of static
            // colliders. A trigger fails the contact test and gets past this line.
            if (!aBody && !bBody && a->hasContactResponse() && b->hasContactResponse()) return false;
            if (w->ignored.empty()) return true;
            auto ia = static_cast<uint32_t>(a->getUserIndex()), ib = static_cast<uint32_t>(b->getUserIndex());
            // The smaller index goes first, matching the keys ApplyIgnore() stores, so the order
            // Bullet passes the two in does not matter.
            return !w->ignored.count(ia < ib ? std::pair{ia, ib} : std::pair{ib, ia});
        }
    };

    struct Live {
        std::unique_ptr<btCollisionObject> object;
        // The same object as above when it is a trigger, otherwise null; Play() uses it to pick
        // the triggers out.
        btGhostObject* ghost = nullptr;
        std::vector<TriggerCandidate> candidates;
        // The last recorded pose, not where the solver has moved the body since. Play() compares
        // against it to skip things whose recorded pose repeats.
        btTransform last;
        // Number of the last step that placed this thing, counted from 1 so that the initial 0
        // means never.
        size_t seen = 0;
    };

    const PhysicsRecording::Data& data;
    // Declaration order matters: the dispatcher takes the address of the configuration, and the
    // world those of everything before it.
    btDefaultCollisionConfiguration config;
    TriggerDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Rule rule{this};
    btGhostPairCallback ghostPairs;
    std::vector<Live> live;
    std::vector<uint32_t> present;  // things in the world
    std::vector<TriggerCandidate> scratch;
    std::map<std::pair<uint32_t, uint32_t>, int> ignoreCounts;
    std::set<std::pair<uint32_t, uint32_t>> ignored;
    std::vector<std::pair<const btCollisionObject*, btScalar>> hits;

    // One slot per thing, allocated up front and never resized, so references into the list hold
    // throughout the replay.
    explicit World(const PhysicsRecording::Data& d) : data(d), live(d.things.size()) {
        world.setGravity(d.gravity);
        // Bullet then refreshes the bounds of active objects only, which spares the sleeping
        // static ones; Move() updates those by hand.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&rule);
        TrackGhostPairs(world, ghostPairs);
        present.reserve(d.things.size());
        hits.reserve(64);
    }
    ~World() {
        // Members declared after the Bullet world, the live objects and the filter among them, are
        // destroyed before it, so it must be emptied first.
        for (uint32_t i : present) Remove(live[i]);
    }

    // Takes the object out of the world before freeing it, since the world holds only a raw
    // pointer. Rigid bodies need their own call because the dynamics world keeps a separate list
    // of them. The slot can be filled again by Create().
    void Remove(Live& l) {
        if (auto* rb = btRigidBody::upcast(l.object.get()))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(l.object.get());
        l.object.reset();
        l.ghost = nullptr;
        l.candidates.clear();
    }

    void Create(uint32_t index, const btTransform& pose) {
        const Thing& t = *data.things[index];
        Live& l = live[index];
        const int group = 1 << t.layer;
        const int mask = static_cast<int>(data.matrix[t.layer]);
        if (t.kind == Thing::Static || t.kind == Thing::Trigger) {
            std::unique_ptr<btCollisionObject> o;
            if (t.kind == Thing::Trigger) {
                auto g = std::make_unique<btGhostObject>();
                l.ghost = g.get();
                o = std::move(g);
            } else {
                o = std::make_unique<btCollisionObject>();
            }
            o->setCollisionShape(t.shape);
            o->setWorldTransform(pose);
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (t.kind == Thing::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            o->forceActivationState(ISLAND_SLEEPING);
            // The index and the flags have to be set before the object is added: adding it can
            // form pairs at once, and the filter reads both.
            o->setUserIndex(static_cast<int>(index));
            l.object = std::move(o);
            world.addCollisionObject(l.object.get(), group, mask);
        } else {
            btVector3 inertia(0, 0, 0);
            if (t.kind == Thing::Dynamic) t.shape->calculateLocalInertia(t.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(t.mass, nullptr, t.shape, inertia);
            info.m_startWorldTransform = pose;
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setUserIndex(static_cast<int>(index));
            if (t.kind == Thing::Kinematic) {
                rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                // A kinematic body never falls asleep, so its bounds are refreshed at each step
                // without help from Move().
                rb->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                rb->setDamping(t.linearDamping, t.angularDamping);
                rb->setAngularFactor(t.angularFactor);
            }
            btRigidBody* body = rb.get();
            l.object = std::move(rb);
            world.addRigidBody(body, group, mask);
            // Must follow addRigidBody(), which gives the body the world's gravity and would
            // overwrite the zero.
            if (!t.gravity) body->setGravity(btVector3(0, 0, 0));
        }
        l.last = pose;
        present.push_back(index);
    }

    void Move(uint32_t index, Live& l, const btTransform& pose) {
        l.last = pose;
        l.object->setWorldTransform(pose);
        const Thing::Kind kind = data.things[index]->kind;
        if (kind == Thing::Static || kind == Thing::Trigger) {
            // Sleeping objects are passed over by the step's bounds update, so without this the
            // broadphase would keep them at their old place.
            world.updateSingleAabb(l.object.get());
        } else if (kind == Thing::Dynamic) {
            // Brings the interpolation pose along with the jump and wakes the body. A kinematic
            // body's is left behind on purpose of the step: Bullet derives its velocity from the
            // difference between the two poses.
            l.object->setInterpolationWorldTransform(pose);
            l.object->activate(true);
        }
    }

    void ApplyIgnore(const Ignore& e) {
        const auto key = e.a < e.b ? std::pair{e.a, e.b} : std::pair{e.b, e.a};
        // Net number of ignored collider pairs between the two things. For a body of two colliders
        // against a single one the limit is 2: the first ignore gives 1 and changes nothing, the
        // second gives 2 and drops the pair, and lifting either brings it back.
        int& n = ignoreCounts[key];
        n += e.ignore ? 1 : -1;
        // As the world: a pair is left out once every pair of their colliders is ignored.
        const bool all = n >= data.things[e.a]->parts * data.things[e.b]->parts;
        // Returns when the pair's state is already what it should be, so the refresh below runs
        // only on a real change.
        if (all ? !ignored.insert(key).second : ignored.erase(key) == 0) return;
        for (uint32_t i : {e.a, e.b})
            if (live[i].object && live[i].object->getBroadphaseHandle())
                world.refreshBroadphaseProxy(live[i].object.get());
    }

    void Query(const PhysicsQuery& q) {
        const btVector3 from = Bt(q.from), to = Bt(q.to);
        switch (q.kind) {
            case PhysicsQuery::Kind::Ray: {
                RayProbe cb(from, to, q.mask.value, q.hitTriggers);
                world.rayTest(from, to, cb);
                break;
            }
            case PhysicsQuery::Kind::Box: {
                btBoxShape box(Bt(q.halfExtents));
                box.setMargin(q.margin);
                SweepHit cb(from, to, q.mask.value, q.hitTriggers);
                world.convexSweepTest(&box, Bt(q.from, q.orientation), Bt(q.to, q.orientation), cb);
                break;
            }
            case PhysicsQuery::Kind::SphereAll:
            case PhysicsQuery::Kind::OverlapSphere: {
                btSphereShape sphere(q.radius);
                btCollisionObject probe;
                probe.setCollisionShape(&sphere);
                probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
                // The list is shared by all queries and keeps its capacity, so it has to be
                // emptied before each use.
                hits.clear();
                Touching overlaps(q.mask.value, q.hitTriggers, hits);
                world.contactTest(&probe, overlaps);
                // The contact test has found what the sphere touches at its start; a sweep follows
                // only if the sphere moves, adding to the same list.
                if (q.kind == PhysicsQuery::Kind::SphereAll && !(from == to)) {
                    SweepAll cb(q.mask.value, q.hitTriggers, hits);
                    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                          btTransform(btQuaternion::getIdentity(), to), cb);
                }
                break;
            }
        }
    }

    void Play() {
        size_t nextIgnore = 0;
        for (size_t k = 0; k < data.steps.size(); ++k) {
            const Step& s = data.steps[k];
            // Changes were recorded in step order, so one cursor is enough. They come before the
            // poses, so that things created in this step already meet the updated filter.
            while (nextIgnore < data.ignores.size() && data.ignores[nextIgnore].step <= k)
                ApplyIgnore(data.ignores[nextIgnore++]);
            for (size_t p = s.firstPose; p < s.firstPose + s.poses; ++p) {
                const Pose& pose = data.poses[p];
                Live& l = live[pose.thing];
                if (!l.object)
                    Create(pose.thing, pose.pose);
                else if (!(l.last == pose.pose))
                    Move(pose.thing, l, pose.pose);
                l.seen = k + 1;
            }
            // Removes things with no pose in this step. The last entry moves into the gap and the
            // index stays put, so that the moved entry is examined too.
            for (size_t i = 0; i < present.size();) {
                Live& l = live[present[i]];
                if (l.seen == k + 1) {
                    ++i;
                    continue;
                }
                Remove(l);
                present[i] = present.back();
                present.pop_back();
            }
            // With zero substeps allowed, Bullet takes one step of exactly dt instead of cutting
            // the time into fixed slices.
            world.stepSimulation(s.dt, 0);
            for (uint32_t i : present)
                if (live[i].ghost) TestTrigger(world, *live[i].ghost, live[i].candidates, scratch);
            for (size_t q = s.firstQuery; q < s.firstQuery + s.queries; ++q) Query(data.queries[q]);
        }
    }
};

PhysicsFloor::PhysicsFloor(const PhysicsRecording& recording) : impl_(std::make_unique<Impl>(recording)) {}
PhysicsFloor::~PhysicsFloor() = default;

double PhysicsFloor::Replay(double* cpuSeconds) {
    Impl::World world(impl_->data);
    const double cpu = ThreadCpuSeconds();
    const auto start = Clock::now();
    world.Play();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (cpuSeconds) *cpuSeconds = ThreadCpuSeconds() - cpu;
    return wall;
}

}  // namespace Quillway::Bench
