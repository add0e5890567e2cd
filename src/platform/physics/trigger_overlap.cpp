#include "platform/physics/trigger_overlap.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>

namespace Quillway::Platform {

namespace {

constexpr btScalar kTouching = 1e-3f;

// The world gives its triggers, and only them, no contact response.
bool IsTrigger(const btCollisionObject* o) { return !o->hasContactResponse(); }

bool TestableCompound(const btCollisionShape* s) {
    if (!s->isCompound()) return false;
    auto* c = static_cast<const btCompoundShape*>(s);
    if (c->getNumChildShapes() > TriggerOverlap::kMaxChildren) return false;
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (!c->getChildShape(i)->isConvex()) return false;
    return true;
}

// Whether `other` lies wholly inside a box (a volume holding much of the level holds most of
// what it meets, and a distance query takes longest to tell that).
bool InsideBox(const btConvexShape* box, const btTransform& tBox, const btConvexShape* other,
               const btTransform& tOther) {
    btVector3 lo, hi;
    other->getAabb(tBox.inverseTimes(tOther), lo, hi);
    const btVector3 h = static_cast<const btBoxShape*>(box)->getHalfExtentsWithMargin();
    return lo.x() >= -h.x() && lo.y() >= -h.y() && lo.z() >= -h.z() && hi.x() <= h.x() && hi.y() <= h.y() &&
           hi.z() <= h.z();
}

// Whether two convex shapes come within `threshold` of each other, margins included, as
// Bullet's contact generation would see them: box-box and sphere-sphere pairs touch only when
// they meet, and a compound's child only when its bounds meet the other's (`childBounds`).
// `minB`, `maxB`: b's bounds at tb.
bool Overlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
             const btVector3& minB, const btVector3& maxB, btScalar threshold, bool childBounds) {
    const int ka = a->getShapeType(), kb = b->getShapeType();
    // Faces that only touch still count: the distance query is good to about a millimetre.
    if (ka == kb && (ka == BOX_SHAPE_PROXYTYPE || ka == SPHERE_SHAPE_PROXYTYPE)) threshold = kTouching;
    btVector3 minA, maxA;
    a->getAabb(ta, minA, maxA);
    const btScalar padding = childBounds ? 0 : threshold;
    const btVector3 pad(padding, padding, padding);
    if (!TestAabbAgainstAabb2(minA - pad, maxA + pad, minB, maxB)) return false;
    if ((ka == BOX_SHAPE_PROXYTYPE && InsideBox(a, ta, b, tb)) ||
        (kb == BOX_SHAPE_PROXYTYPE && InsideBox(b, tb, a, ta)))
        return true;
    btGjkEpaSolver2::sResults r;
    // Without margins: false when the cores themselves overlap (no penetration depth is sought).
    if (!btGjkEpaSolver2::Distance(a, ta, b, tb, tb.getOrigin() - ta.getOrigin(), r)) return true;
    return r.distance - a->getMarginNonVirtual() - b->getMarginNonVirtual() <= threshold;
}

}  // namespace

bool TriggerOverlap::Handles(const btCollisionShape* a, const btCollisionShape* b) {
    if (a->isConvex()) return b->isConvex() || TestableCompound(b);
    return b->isConvex() && TestableCompound(a);
}

TriggerOverlap::TriggerOverlap(const btCollisionAlgorithmConstructionInfo& ci, std::vector<TriggerOverlap*>& live)
    : btCollisionAlgorithm(ci), live_(live) {
    live_.push_back(this);
}

TriggerOverlap::~TriggerOverlap() { std::erase(live_, this); }

void TriggerOverlap::processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                                      const btDispatcherInfo&, btManifoldResult*) {
    const btCollisionShape* s0 = w0->getCollisionShape();
    const btCollisionShape* s1 = w1->getCollisionShape();
    const btTransform& t0 = w0->getWorldTransform();
    const btTransform& t1 = w1->getWorldTransform();
    const int side = s0->isCompound() ? 0 : s1->isCompound() ? 1 : -1;
    const auto* compound = side < 0 ? nullptr : static_cast<const btCompoundShape*>(side == 0 ? s0 : s1);
    const int revision = compound ? compound->getUpdateRevision() : 0;
    // Nothing moved and no child changed: the answer stands (static pairs test once).
    if (tested_ && w0->getCollisionObject() == object0_ && w1->getCollisionObject() == object1_ &&
        side == compoundSide_ && revision == revision_ && t0 == pose0_ && t1 == pose1_)
        return;
    tested_ = true;
    object0_ = w0->getCollisionObject();
    object1_ = w1->getCollisionObject();
    pose0_ = t0;
    pose1_ = t1;
    compoundSide_ = side;
    revision_ = revision;
    overlapping_ = 0;
    // The threshold Bullet gives the manifold of these two objects.
    const btScalar threshold = std::min(s0->getContactBreakingThreshold(gContactBreakingThreshold),
                                        s1->getContactBreakingThreshold(gContactBreakingThreshold));
    btVector3 minOther, maxOther;
    if (!compound) {
        s1->getAabb(t1, minOther, maxOther);
        if (Overlap(static_cast<const btConvexShape*>(s0), t0, static_cast<const btConvexShape*>(s1), t1, minOther,
                    maxOther, threshold, false))
            overlapping_ = 1;
        return;
    }
    const btTransform& tc = side == 0 ? t0 : t1;
    const auto* other = static_cast<const btConvexShape*>(side == 0 ? s1 : s0);
    const btTransform& to = side == 0 ? t1 : t0;
    other->getAabb(to, minOther, maxOther);
    const int n = std::min(compound->getNumChildShapes(), kMaxChildren);
    for (int i = 0; i < n; ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child->isConvex()) continue;
        if (Overlap(static_cast<const btConvexShape*>(child), tc * compound->getChildTransform(i), other, to, minOther,
                    maxOther, threshold, true))
            overlapping_ |= uint64_t{1} << i;
    }
}

btCollisionAlgorithm* TriggerDispatcher::findAlgorithm(const btCollisionObjectWrapper* w0,
                                                       const btCollisionObjectWrapper* w1, btPersistentManifold* shared,
                                                       ebtDispatcherQueryType type) {
    // Queries (closest points) keep Bullet's algorithms: they want the contact points. So do the
    // parts of a pair Bullet already handles (a compound's child, a mesh's triangle), which come
    // here with the part's shape.
    const bool whole = w0->getCollisionShape() == w0->getCollisionObject()->getCollisionShape() &&
                       w1->getCollisionShape() == w1->getCollisionObject()->getCollisionShape();
    if (type == BT_CONTACT_POINT_ALGORITHMS && whole &&
        (IsTrigger(w0->getCollisionObject()) || IsTrigger(w1->getCollisionObject())) &&
        TriggerOverlap::Handles(w0->getCollisionShape(), w1->getCollisionShape())) {
        btCollisionAlgorithmConstructionInfo ci;
        ci.m_dispatcher1 = this;
        ci.m_manifold = shared;
        // Bullet's pool hands out blocks of one size whatever is asked; a larger algorithm goes to
        // the heap (freeCollisionAlgorithm tells the two apart).
        const bool fits = static_cast<int>(sizeof(TriggerOverlap)) <=
                          getCollisionConfiguration()->getCollisionAlgorithmPool()->getElementSize();
        void* mem =
            fits ? allocateCollisionAlgorithm(sizeof(TriggerOverlap)) : btAlignedAlloc(sizeof(TriggerOverlap), 16);
        return new (mem) TriggerOverlap(ci, live_);
    }
    return btCollisionDispatcher::findAlgorithm(w0, w1, shared, type);
}

bool TriggerDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (IsTrigger(a) || IsTrigger(b)) return a->checkCollideWith(b) && b->checkCollideWith(a);
    return btCollisionDispatcher::needsCollision(a, b);
}

}  // namespace Quillway::Platform
