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

// Whether two shapes overlap or come within `threshold`, by Bullet's closest-point algorithm of
// the pair. Bullet's own pair query makes a compound's algorithm anew on every call, which
// allocates its child list and its tree walk's stack: asked child by child, a test allocates
// nothing (the convex algorithms come from the dispatcher's pools).
struct Nearest : btManifoldResult {
    btScalar threshold;
    bool near = false;
    Nearest(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btScalar t)
        : btManifoldResult(a, b), threshold(t) {
        m_closestPointDistanceThreshold = t;
    }
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= threshold) near = true;
    }
};

bool Near(btCollisionWorld& world, const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b,
          btScalar threshold) {
    btDispatcher& dispatcher = *world.getDispatcher();
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    Nearest result(&a, &b, threshold);
    algorithm->processCollision(&a, &b, world.getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return result.near;
}

// The contact threshold Bullet's manifold of the pair would keep; box-box and sphere-sphere
// pairs only when they touch.
btScalar Threshold(const btCollisionShape* s0, const btCollisionShape* s1) {
    const int ka = s0->getShapeType(), kb = s1->getShapeType();
    if (ka == kb && (ka == BOX_SHAPE_PROXYTYPE || ka == SPHERE_SHAPE_PROXYTYPE)) return kTouching;
    return std::min(s0->getContactBreakingThreshold(gContactBreakingThreshold),
                    s1->getContactBreakingThreshold(gContactBreakingThreshold));
}

uint64_t Test(btCollisionWorld& world, btGhostObject& ghost, btCollisionObject& other) {
    if (InsideBox(ghost, other)) return AllParts(other.getCollisionShape());
    if (InsideBox(other, ghost)) return 1;  // a trigger on a character, inside a box volume
    const btCollisionShape* shape = other.getCollisionShape();
    btCollisionObjectWrapper ghostWrap(nullptr, ghost.getCollisionShape(), &ghost, ghost.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper otherWrap(nullptr, shape, &other, other.getWorldTransform(), -1, -1);
    const btScalar threshold = Threshold(ghost.getCollisionShape(), shape);
    if (!shape->isCompound()) return Near(world, ghostWrap, otherWrap, threshold) ? 1 : 0;
    // As Bullet's compound algorithm: each child whose bounds, widened by the threshold, meet the
    // ghost's.
    btVector3 ghostLo, ghostHi;
    ghost.getCollisionShape()->getAabb(ghost.getWorldTransform(), ghostLo, ghostHi);
    auto* compound = static_cast<const btCompoundShape*>(shape);
    const int n = std::min(compound->getNumChildShapes(), 64);
    uint64_t parts = 0;
    for (int i = 0; i < n; ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        const btTransform pose = other.getWorldTransform() * compound->getChildTransform(i);
        btVector3 lo, hi;
        child->getAabb(pose, lo, hi);
        const btVector3 widen(threshold, threshold, threshold);
        if (!TestAabbAgainstAabb2(lo - widen, hi + widen, ghostLo, ghostHi)) continue;
        btCollisionObjectWrapper childWrap(&otherWrap, child, &other, pose, -1, i);
        if (Near(world, ghostWrap, childWrap, threshold)) parts |= uint64_t{1} << i;
    }
    return parts;
}

}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&SkipTriggerPairs);
    m_manifoldsPtr.reserve(256);  // room for a busy level's contacts: a new one grows no list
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
    // Copied, not swapped: the scratch is shared by every trigger, and each list keeps its own
    // capacity.
    candidates.assign(scratch.begin(), scratch.end());
}

}  // namespace Quillway::Platform
