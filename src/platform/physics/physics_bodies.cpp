#include <algorithm>
#include <memory>

#include "platform/core/scene.h"
#include "platform/physics/physics_world_impl.h"

namespace Quillway::Platform {

namespace {

// Candidates a trigger has room for when it joins the world: a moving one (a shot) meets a few
// objects at a time, a level's volume without a body (the recycler around the playfield) dozens.
constexpr int kTriggerRoom = 16;
constexpr int kVolumeRoom = 64;
size_t TriggerRoom(bool onBody) { return onBody ? kTriggerRoom : kVolumeRoom; }

}  // namespace

// Between changes to the registered bodies, a collider's owner changes only with its chain
// of parents (its transform's LineageVersion): the lookup runs only then. Within one pass
// (owners.NewPass()) the links walked are remembered, so a deep chain of colliders costs its
// length, not its square.
BodySlot* PhysicsWorld::Impl::FindOwner(const Collider& c) {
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

BodySlot* PhysicsWorld::Impl::BodyOn(const SceneObject& o) {
    for (auto& comp : o.Components())
        if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->slot_) return rb->slot_;
    return nullptr;
}

uint64_t PhysicsWorld::Impl::BodyKey(const RigidBody& r) {
    KeyMixer k;
    k.Add(r.mass).Add(r.isKinematic).Add(r.useGravity).Add(r.linearDamping).Add(r.angularDamping);
    k.Add(r.freezeRotationX).Add(r.freezeRotationY).Add(r.freezeRotationZ);
    return k.h;
}

// Wakes the bodies touching an object that moves or goes away, so that none stays asleep
// in the air.
void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* o) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getBody0() == o)
            const_cast<btCollisionObject*>(m->getBody1())->activate();
        else if (m->getBody1() == o)
            const_cast<btCollisionObject*>(m->getBody0())->activate();
    }
}

void PhysicsWorld::Impl::Teardown(ColliderSlot& c) {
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

void PhysicsWorld::Impl::CreateStandalone(ColliderSlot& c) {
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
        static_cast<btGhostObject&>(*o).getOverlappingPairs().reserve(static_cast<int>(TriggerRoom(c.body != nullptr)));
        c.candidates.reserve(TriggerRoom(c.body != nullptr));
    }
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    c.object = std::move(o);
}

void PhysicsWorld::Impl::BuildCollider(ColliderSlot& c, BodySlot* owner) {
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

void PhysicsWorld::Impl::ApplyBodySettings(BodySlot& b) {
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

void PhysicsWorld::Impl::RebuildBody(BodySlot& b) {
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
    btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : compound.get();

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
    Teleported(b, FromBt(rb.getWorldTransform().getOrigin()), FromBt(rb.getWorldTransform().getRotation()));
    b.kinematic = kinematic;
    b.key = BodyKey(r);
    b.layer = r.Object().Layer() & 31;
    if (fresh) b.version = bt.Version();
}

// Brings Bullet in line with the registered components: owners, shapes, bodies, filters.
void PhysicsWorld::Impl::Flush() {
    if (!dirty) return;
    dirty = false;
    const bool allOwners = ownersChanged;
    ownersChanged = false;
    owners.NewPass();
    for (auto& cp : colliders) {
        ColliderSlot& c = *cp;
        const unsigned lineage = c.collider->GetTransform().LineageVersion();
        BodySlot* owner = allOwners || !c.built || c.dirty || lineage != c.lineage ? FindOwner(*c.collider) : c.body;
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

void PhysicsWorld::Impl::ForgetPairsOf(uint64_t id) {
    auto drop = [id](PairList& list) {
        std::erase_if(list, [id](const Keyed& k) { return k.key.first == id || k.key.second == id; });
    };
    drop(touching);
    drop(overlapping);
    std::erase_if(ignored, [id](const PairKey& k) { return k.first == id || k.second == id; });
}

void PhysicsWorld::Impl::Add(Collider& c, PhysicsWorld& self) {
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

void PhysicsWorld::Impl::Remove(Collider& c) {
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

void PhysicsWorld::Impl::Add(RigidBody& b, PhysicsWorld& self) {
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

void PhysicsWorld::Impl::Remove(RigidBody& b) {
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

void PhysicsWorld::Impl::MarkChanged(Collider& c) {
    if (!c.slot_) return;
    c.slot_->dirty = true;
    dirty = true;
}

void PhysicsWorld::Impl::MarkChanged(RigidBody& b) {
    if (!b.slot_) return;
    b.slot_->rebuild = true;
    for (auto& c : colliders)
        if (c->body == b.slot_) c->dirty = true;
    dirty = true;
}

RigidBody* PhysicsWorld::Impl::OwnerOf(const Collider& c) {
    if (c.slot_ && c.slot_->built) return c.slot_->body ? c.slot_->body->body : nullptr;
    owners.NewPass();
    BodySlot* b = FindOwner(c);
    return b ? b->body : nullptr;
}

}  // namespace Quillway::Platform
