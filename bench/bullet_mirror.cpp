/*
 * Builds a private Bullet world from a scene's colliders and steps it on its own. The constructor
 * reads the scene once and turns each collider that yields a shape into one rigid body, plain
 * collision object or ghost. Impl owns these objects along with the shapes and motion states they
 * point to, so its member order and destructor matter. Step advances the world first and tests the
 * ghosts afterwards.
 */
#include "bullet_mirror.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/trigger_ghosts.h"

using namespace Quillway::Platform;

namespace Quillway::Bench {

namespace {

// The world's pair rule: layers that meet, and static colliders only with triggers.
struct PairRule : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept the pair: group 8 passes mask 9, but the pair still drops if the
        // other mask lacks the first object's group bit.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // A body built with mass 0 also carries Bullet's static flag, so without the upcast
        // kinematic bodies would count as static colliders here and stop meeting them.
        const bool aStatic = a->isStaticObject() && !btRigidBody::upcast(a);
        const bool bStatic = b->isStaticObject() && !btRigidBody::upcast(b);
        return !(aStatic && bStatic && a->hasContactResponse() && b->hasContactResponse());
    }
};

}  // namespace

struct BulletMirror::Impl {
    btDefaultCollisionConfiguration config;
    // Held by pointer because its type is chosen at run time; it must be declared before world,
    // whose constructor takes it.
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairRule rule;
    btDiscreteDynamicsWorld world;
    std::vector<BuiltShape> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btGhostPairCallback ghostPairs;
    struct Ghost {
        btGhostObject* ghost;
        std::vector<TriggerCandidate> candidates;
    };
    std::vector<Ghost> ghosts;
    std::vector<TriggerCandidate> scratch;
    int dynamic = 0;

    explicit Impl(bool overlapTriggers)
        : dispatcher(overlapTriggers ? std::make_unique<TriggerDispatcher>(&config)
                                     : std::make_unique<btCollisionDispatcher>(&config)),
          world(dispatcher.get(), &broadphase, &solver, &config) {
        world.getPairCache()->setOverlapFilterCallback(&rule);
        if (overlapTriggers) TrackGhostPairs(world, ghostPairs);
    }

    // Members die in reverse order, so objects go before world. Removing them here keeps the
    // world's destructor from walking freed pointers, and clears their pairs while the callbacks
    // still exist.
    ~Impl() {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) world.removeCollisionObject(it->get());
    }
};

BulletMirror::BulletMirror(Scene& scene, bool overlapTriggers) : impl_(std::make_unique<Impl>(overlapTriggers)) {
    Impl& m = *impl_;
    // Bullet then refreshes bounding boxes of active objects only, so sleeping static colliders
    // cost nothing in this pass.
    m.world.setForceUpdateAllAabbs(false);
    auto* physics = scene.FindModule<PhysicsWorld>();
    Vec3 g = physics ? physics->Gravity() : Vec3{0, -9.81f, 0};
    m.world.setGravity({g.x, g.y, g.z});
    for (Collider* c : scene.FindAll<Collider>()) {
        const Transform& t = c->GetTransform();
        RigidBody* body = c->AttachedRigidBody();
        const bool dynamicBody = body && !body->isKinematic;
        const Vec3 scale = t.LossyScale();
        BuiltShape shape = c->BuildShape(scale, dynamicBody);
        if (!shape.shape) continue;
        // The center is scaled per axis before it is rotated: a center at x 0.5 under scale 2 lies
        // 1 unit along the object's own x axis.
        const Vec3 offset = t.Rotation() * Vec3{c->center.x * scale.x, c->center.y * scale.y, c->center.z * scale.z};
        const Vec3 p = t.Position() + offset;
        const Quat q = t.Rotation();
        btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
        const int layer = c->Object().Layer() & 31;
        // Bit n stands for layer n. A collider on layer 3 that meets layers 0 and 3 gets group 8
        // and mask 9; without a physics module every layer meets every other.
        int mask = 0;
        for (int other = 0; other < 32; ++other)
            if (!physics || physics->LayersCollide(layer, other)) mask |= 1 << other;
        std::unique_ptr<btCollisionObject> object;
        if (body && !(c->isTrigger && overlapTriggers)) {
            // Zero mass makes Bullet treat the body as immovable by forces, which a kinematic body
            // needs.
            btScalar mass = dynamicBody ? body->mass : 0;
            btVector3 inertia(0, 0, 0);
            if (mass > 0) shape.shape->calculateLocalInertia(mass, inertia);
            auto motion = std::make_unique<btDefaultMotionState>(pose);
            btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), shape.shape.get(), inertia);
            auto rb = std::make_unique<btRigidBody>(info);
            if (dynamicBody) {
                Vec3 v = body->Velocity();
                rb->setLinearVelocity({v.x, v.y, v.z});
                rb->setDamping(body->linearDamping, body->angularDamping);
                ++m.dynamic;
            } else {
                // Set before addRigidBody, which puts bodies with the static flag to sleep unless
                // their deactivation is disabled.
                rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->setActivationState(DISABLE_DEACTIVATION);
            }
            if (c->isTrigger)
                rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            m.world.addRigidBody(rb.get(), 1 << layer, mask);
            // The body keeps only a raw pointer to its motion state, so the state is stored for as
            // long as the world lives.
            m.motions.push_back(std::move(motion));
            object = std::move(rb);
        } else {
            if (c->isTrigger && overlapTriggers) {
                auto ghost = std::make_unique<btGhostObject>();
                // A borrowed pointer, taken before ownership moves on to objects.
                m.ghosts.push_back({ghost.get(), {}});
                object = std::move(ghost);
            } else {
                object = std::make_unique<btCollisionObject>();
            }
            object->setWorldTransform(pose);
            object->setCollisionShape(shape.shape.get());
            // This replaces the whole flag set, so the trigger's flag can only be added after it.
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            if (c->isTrigger)
                object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // As in the world: static colliders sleep. Bullet's own dispatcher tests no pair of
            // two sleepers, so there a trigger stays awake to meet static colliders.
            object->forceActivationState(c->isTrigger && !overlapTriggers ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            m.world.addCollisionObject(object.get(), 1 << layer, mask);
        }
        m.objects.push_back(std::move(object));
        m.shapes.push_back(std::move(shape));
    }
}

BulletMirror::~BulletMirror() = default;

void BulletMirror::Step(float dt) {
    // Zero substeps means one step of exactly dt. With Bullet's defaults a dt of 1/50 would run
    // one step of 1/60 and carry 1/300 over.
    impl_->world.stepSimulation(dt, 0);
    for (auto& g : impl_->ghosts) TestTrigger(impl_->world, *g.ghost, g.candidates, impl_->scratch);
}
int BulletMirror::Objects() const { return static_cast<int>(impl_->objects.size()); }
int BulletMirror::DynamicBodies() const { return impl_->dynamic; }

}  // namespace Quillway::Bench
