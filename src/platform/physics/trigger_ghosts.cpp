#include "platform/physics/trigger_ghosts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cstring>

namespace Quillway::Platform {

namespace {

// Faces that only touch still count: Bullet's closest points are good to about a millimetre.
constexpr btScalar kTouching = 1e-3f;

// The world gives its triggers, and only them, no contact response.
bool IsTrigger(const btCollisionObject* o) { return !o->hasContactResponse(); }

// The step's narrow phase leaves trigger pairs to TestTrigger.
void SkipTriggerPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (IsTrigger(a) || IsTrigger(b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

uint64_t Mix(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

uint64_t Mix(uint64_t h, const btTransform& t) {
    btScalar values[12];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) values[r * 3 + c] = t.getBasis()[r][c];
    for (int i = 0; i < 3; ++i) values[9 + i] = t.getOrigin()[i];
    static_assert(sizeof(btScalar) == sizeof(uint32_t));
    for (btScalar v : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = Mix(h, bits);
    }
    return h;
}

uint64_t PoseKey(const btCollisionObject& ghost, const btCollisionObject& other) {
    uint64_t h = Mix(Mix(1469598103934665603ull, ghost.getWorldTransform()), other.getWorldTransform());
    h = Mix(h, reinterpret_cast<uintptr_t>(ghost.getCollisionShape()));
    h = Mix(h, reinterpret_cast<uintptr_t>(other.getCollisionShape()));
    if (other.getCollisionShape()->isCompound())
        h = Mix(h, static_cast<uint64_t>(
                       static_cast<const btCompoundShape*>(other.getCollisionShape())->getUpdateRevision()));
    return h;
}

uint64_t AllParts(const btCollisionShape* s) {
    if (!s->isCompound()) return 1;
    const int n = std::min(static_cast<const btCompoundShape*>(s)->getNumChildShapes(), 64);
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// Whether `other` lies wholly inside `box` (a box shape): a volume holding much of the level
// holds most of what it meets, and Bullet's query takes longest to tell that (a penetration
// search).
bool InsideBox(const btCollisionObject& box, const btCollisionObject& other) {
    if (box.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    btVector3 lo, hi;
    other.getCollisionShape()->getAabb(box.getWorldTransform().inverseTimes(other.getWorldTransform()), lo, hi);
    const btVector3 h = static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
    return lo.x() >= -h.x() && lo.y() >= -h.y() && lo.z() >= -h.z() && hi.x() <= h.x() && hi.y() <= h.y() &&
           hi.z() <= h.z();
}

int FirstConcaveChild(const btCollisionShape* s) {
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (c->getChildShape(i)->isConcave()) return i;
    return 0;
}

struct PartsTouching : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* ghost;
    const btCollisionObject* other;
    uint64_t parts = 0;
    btScalar threshold;
    PartsTouching(const btCollisionObject* g, const btCollisionObject* o) : ghost(g), other(o) {
        const btCollisionShape* s0 = g->getCollisionShape();
        const btCollisionShape* s1 = o->getCollisionShape();
        threshold = std::min(s0->getContactBreakingThreshold(gContactBreakingThreshold),
                             s1->getContactBreakingThreshold(gContactBreakingThreshold));
        const int ka = s0->getShapeType(), kb = s1->getShapeType();
        if (ka == kb && (ka == BOX_SHAPE_PROXYTYPE || ka == SPHERE_SHAPE_PROXYTYPE)) threshold = kTouching;
        m_closestDistanceThreshold = threshold;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                             const btCollisionObjectWrapper*, int part1, int index1) override {
        if (cp.getDistance() > threshold) return 0;
        const bool ghostFirst = w0->getCollisionObject() == ghost;
        const int part = ghostFirst ? part1 : part0;
        const int index = ghostFirst ? index1 : index0;
        int bit = 0;
        if (other->getCollisionShape()->isCompound())
            bit = part == -1 ? index : FirstConcaveChild(other->getCollisionShape());
        if (bit >= 0 && bit < 64) parts |= uint64_t{1} << bit;
        return 0;
    }
};

uint64_t Test(btCollisionWorld& world, btGhostObject& ghost, btCollisionObject& other) {
    if (InsideBox(ghost, other)) return AllParts(other.getCollisionShape());
    if (InsideBox(other, ghost)) return 1;  // a trigger on a character, inside a box volume
    PartsTouching cb(&ghost, &other);
    world.contactPairTest(&ghost, &other, cb);
    return cb.parts;
}

}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&SkipTriggerPairs);
}

bool TriggerDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (IsTrigger(a) || IsTrigger(b)) return a->checkCollideWith(b) && b->checkCollideWith(a);
    return btCollisionDispatcher::needsCollision(a, b);
}

void TrackGhostPairs(btCollisionWorld& world, btGhostPairCallback& callback) {
    world.getPairCache()->setInternalGhostPairCallback(&callback);
}

void TestTrigger(btCollisionWorld& world, btGhostObject& ghost, std::vector<TriggerCandidate>& candidates,
                 std::vector<TriggerCandidate>& scratch) {
    scratch.clear();
    const int n = ghost.getNumOverlappingObjects();
    size_t hint = 0;  // the candidates mostly keep their order from step to step
    for (int i = 0; i < n; ++i) {
        btCollisionObject* other = ghost.getOverlappingObject(i);
        const int proxyId = other->getBroadphaseHandle() ? other->getBroadphaseHandle()->m_uniqueId : 0;
        const uint64_t pose = PoseKey(ghost, *other);
        const TriggerCandidate* known = nullptr;
        for (size_t k = 0; k < candidates.size() && !known; ++k) {
            const TriggerCandidate& c = candidates[(hint + k) % candidates.size()];
            if (c.other == other && c.proxyId == proxyId) {
                known = &c;
                hint = (hint + k + 1) % candidates.size();
            }
        }
        const uint64_t parts = known && known->pose == pose ? known->parts : Test(world, ghost, *other);
        scratch.push_back({other, proxyId, pose, parts});
    }
    candidates.swap(scratch);
}

}  // namespace Quillway::Platform
