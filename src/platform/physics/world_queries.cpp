/*
 * Answers ray, convex sweep and sphere contact queries on a Bullet world by handing its broadphase
 * a walk object whose process method filters and tests each object it is given. Rays and sphere
 * probes meet unscaled boxes, spheres and capsules in closed form; sweeps use a cheap box test to
 * rule shapes out before Bullet's own cast. Shapes outside those kinds go to Bullet's own tests.
 * Compounds are opened child by child, through their bounds tree when they have one. Results go to
 * the caller's Bullet callback, and for rays and sweeps its closest hit fraction is the shared
 * state that lets an early hit prune later work.
 */
#include "platform/physics/world_queries.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillway::Platform {

namespace {

enum class Kind { kOther, kBox, kSphere, kCapsule };

// A shape whose local scaling is not exactly 1 on every axis counts as kOther, so it takes
// Bullet's path and MayHit does not rule it out.
Kind KindOf(const btCollisionShape* s) {
    const btVector3& scale = s->getLocalScaling();
    if (scale.x() != 1 || scale.y() != 1 || scale.z() != 1) return Kind::kOther;
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: return Kind::kBox;
        case SPHERE_SHAPE_PROXYTYPE: return Kind::kSphere;
        case CAPSULE_SHAPE_PROXYTYPE: return Kind::kCapsule;
        default: return Kind::kOther;
    }
}

// An empty compound passes. A single kOther child fails the whole compound, because ContactWalk
// then hands the pair to Bullet in one call.
bool AllPrimitive(const btCompoundShape* c) {
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (KindOf(c->getChildShape(i)) == Kind::kOther) return false;
    return true;
}

// The closed-form tests run in double: a ray may be 1e5 long and still be asked for millimetres.
struct Dv {
    double v[3];
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};
Dv ToD(const btVector3& a) { return {{a.x(), a.y(), a.z()}}; }
btVector3 ToBt(const Dv& a) { return {btScalar(a[0]), btScalar(a[1]), btScalar(a[2])}; }
double Dot(const Dv& a, const Dv& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Dv Sub(const Dv& a, const Dv& b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
Dv AddScaled(const Dv& a, const Dv& b, double s) { return {{a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s}}; }
// A world vector in the frame of `basis`, and back.
Dv ToLocal(const btMatrix3x3& basis, const Dv& w) {
    Dv l;
    // Multiplies by the transpose, which undoes a rotation only while the basis is orthonormal.
    for (int i = 0; i < 3; ++i) l[i] = basis[0][i] * w[0] + basis[1][i] * w[1] + basis[2][i] * w[2];
    return l;
}
Dv ToWorld(const btMatrix3x3& basis, const Dv& l) {
    Dv w;
    for (int i = 0; i < 3; ++i) w[i] = basis[i][0] * l[0] + basis[i][1] * l[1] + basis[i][2] * l[2];
    return w;
}

// --- rays -------------------------------------------------------------------------------------
// Each test gives where o + t d, t in (0, 1], first enters the shape (centred at the origin of its
// own frame), and the outward normal there. A ray that starts inside or on the shape misses it, as
// Bullet's convex cast does.

bool RaySphere(const Dv& o, const Dv& d, double r, double& t) {
    // Solves |o + t d|² = r² with b as half the usual linear coefficient. For o = (-3, 0, 0), d =
    // (4, 0, 0), r = 1: c = 8, b = -12, disc = 16, so t = 8 / (12 + 4) = 0.5, at x = -1.
    const double c = Dot(o, o) - r * r;
    if (c <= 0) return false;
    const double b = Dot(o, d);
    // The ray moves away or sideways from a sphere it starts outside of, so it cannot enter. A
    // zero d also stops here, which keeps the divisor below positive.
    if (b >= 0) return false;
    const double disc = b * b - Dot(d, d) * c;
    if (disc < 0) return false;
    t = c / (-b + std::sqrt(disc));  // the near root without cancellation
    // A root past the end of the ray has already been written to t, so t means something only when
    // the result is true.
    return t <= 1;
}

bool RayBox(const Dv& o, const Dv& d, const Dv& h, double& t, Dv& n) {
    // The ray is inside the box while it is between both planes of every axis at once: enter keeps
    // the latest entry and exit the earliest leaving. With o = (-3, 0, 0), d = (4, 0, 0) and h =
    // (1, 1, 1), x gives 0.5 to 1 and the other axes do not narrow it, so t = 0.5 with normal (-1,
    // 0, 0).
    double enter = -std::numeric_limits<double>::infinity(), exit = std::numeric_limits<double>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;  // along a face's plane still meets it, as in Bullet
            continue;
        }
        double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // Strictly greater, so a ray that enters exactly through an edge or corner takes its
        // normal from the lowest of the tied axes.
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        exit = std::min(exit, t2);
    }
    // The axis stays -1 when d is zero on every axis. An entry at or before 0 means the ray starts
    // in or on the box, or has the box behind it.
    if (axis < 0 || enter > exit || enter <= 0 || enter > 1) return false;
    t = enter;
    n = {{0, 0, 0}};
    // The face entered looks against the motion along its axis.
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

bool RayCapsule(const Dv& o, const Dv& d, int axis, double hh, double r, double& t, Dv& n) {
    Dv off = o;
    // What is left is the offset from the nearest point of the capsule's inner segment, so its
    // length compared with r tells whether the ray starts inside.
    off[axis] -= std::clamp(o[axis], -hh, hh);
    if (Dot(off, off) <= r * r) return false;
    bool hit = false;
    // Lies past the valid range, so the first accepted hit, at most 1, replaces it.
    double best = 2;
    // The side: the infinite cylinder, where the point lies between the caps.
    Dv op = o, dp = d;
    op[axis] = dp[axis] = 0;
    const double a = Dot(dp, dp), c = Dot(op, op) - r * r, b = Dot(op, dp);
    // A ray parallel to the axis (a = 0), or one starting within the infinite cylinder, can enter
    // the capsule only through a cap.
    if (a > 0 && c > 0 && b < 0) {
        const double disc = b * b - a * c;
        if (disc >= 0) {
            const double s = c / (-b + std::sqrt(disc));
            if (s <= 1 && std::fabs(o[axis] + s * d[axis]) <= hh) {
                best = s;
                n = AddScaled(op, dp, s);
                hit = true;
            }
        }
    }
    // Both caps are tested as whole spheres; their inner halves lie within the capsule, so the
    // smallest t is still the true entry. With axis 1, hh = 1, r = 0.5, o = (-2, 1.3, 0) and d =
    // (4, 0, 0), the side gives 0.375 at height 1.3 and is refused, and the upper cap gives 0.4
    // with n = (-0.4, 0.3, 0).
    for (double cap : {-hh, hh}) {
        Dv oc = o;
        oc[axis] -= cap;
        double s;
        if (RaySphere(oc, d, r, s) && s < best) {
            best = s;
            // The normal has length r here, not 1; ReportRay normalizes it.
            n = AddScaled(oc, d, s);
            hit = true;
        }
    }
    t = best;
    return hit;
}

// Aims a broadphase walk along `delta` as Bullet aims its own, so that it visits the same leaves.
void Aim(btBroadphaseRayCallback& walk, const btVector3& delta) {
    // A delta of (0, 0, -5) gives direction (0, 0, -1), inverses (large, large, -1), signs (0, 0,
    // 1) and a maximum of 5. The large value stands in for a division by zero, and a zero delta
    // leaves a maximum of 0.
    const btVector3 dir = delta.fuzzyZero() ? btVector3(0, 0, 0) : delta.normalized();
    for (int i = 0; i < 3; ++i) {
        walk.m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
    }
    walk.m_lambda_max = dir.dot(delta);
}

struct RayWalk;
void RayObject(RayWalk& walk, const btCollisionObject* o);

// Carries one ray in two forms: transforms without rotation for Bullet's tests, and a start and
// delta in double for the closed-form ones. The fraction t means the same in both, so hits from
// either can be compared through the callback.
struct RayWalk final : btBroadphaseRayCallback {
    btCollisionWorld::RayResultCallback& cb;
    btTransform fromT, toT;
    Dv fromD, deltaD;

    RayWalk(const btVector3& f, const btVector3& e, btCollisionWorld::RayResultCallback& c) : cb(c) {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(e);
        fromD = ToD(f);
        deltaD = Sub(ToD(e), fromD);
        Aim(*this, e - f);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // No hit can be nearer than fraction 0, so further objects are not tested.
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (cb.needsCollision(o->getBroadphaseHandle())) RayObject(*this, o);
        return true;
    }
};

// A hit on a convex part, to the callback as Bullet reports one: normal in world space, shape info
// only for a compound's child.
void ReportRay(RayWalk& walk, const btCollisionObject* o, int child, double t, const Dv& normal) {
    const btScalar f = btScalar(t);
    // Written as a negation so that a NaN is dropped too. A tie is dropped as well: with the
    // fraction still at 1, a hit at exactly t = 1 is not reported.
    if (!(f < walk.cb.m_closestHitFraction)) return;
    // Lives on the stack, so the pointer passed below is good only during the callback.
    btCollisionWorld::LocalShapeInfo info{-1, child};
    btVector3 n = ToBt(normal);
    // A normal that has shrunk to zero in single precision has no direction to normalize, and its
    // hit is dropped.
    if (n.length2() == 0) return;
    n.normalize();
    btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, n, f);
    walk.cb.addSingleResult(r, true);
}

// Tests a box, sphere or capsule in closed form; false for the other shapes.
bool RayPrimitive(RayWalk& walk, const btCollisionObject* o, int child, const btCollisionShape* s,
                  const btTransform& pose) {
    const Kind kind = KindOf(s);
    // False asks the caller to use Bullet's test. A primitive that the ray misses still returns
    // true, so it is not tested twice.
    if (kind == Kind::kOther) return false;
    const btMatrix3x3& basis = pose.getBasis();
    const Dv rel = Sub(walk.fromD, ToD(pose.getOrigin()));
    double t;
    Dv n;
    if (kind == Kind::kSphere) {
        // A sphere looks the same from every side, so the rotation into its frame is skipped; the
        // offset of the hit from the centre serves as the normal.
        if (RaySphere(rel, walk.deltaD, static_cast<const btSphereShape*>(s)->getRadius(), t))
            ReportRay(walk, o, child, t, AddScaled(rel, walk.deltaD, t));
        return true;
    }
    // Start and delta are both rotated, so t needs no conversion on the way back; only the normal
    // does.
    const Dv lo = ToLocal(basis, rel), ld = ToLocal(basis, walk.deltaD);
    bool hit;
    if (kind == Kind::kBox) {
        hit = RayBox(lo, ld, ToD(static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin()), t, n);
    } else {
        auto* c = static_cast<const btCapsuleShape*>(s);
        hit = RayCapsule(lo, ld, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), t, n);
    }
    if (hit) ReportRay(walk, o, child, t, ToWorld(basis, n));
    return true;
}

// Bullet's way of naming the child a hit came from, for a ray's or a sweep's callback.
template <class Callback, class Result>
struct ChildInfo final : Callback {
    // The caller's callback, held by reference: this adapter must not outlive it, and each result
    // is passed on to it at once.
    Callback& user;
    int child;
    ChildInfo(int i, Callback& u) : user(u), child(i) {
        // Starting from the best fraction so far lets Bullet discard farther hits within this
        // child.
        this->m_closestHitFraction = u.m_closestHitFraction;
        // Only a callback type that has flags gets them copied, which lets one template serve both
        // rays and sweeps.
        if constexpr (requires { u.m_flags; }) this->m_flags = u.m_flags;
    }
    bool needsCollision(btBroadphaseProxy* p) const override { return user.needsCollision(p); }
    btScalar addSingleResult(Result& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        // Info that Bullet has already filled in, such as a triangle's, is kept; the child index
        // is added only where there is none.
        if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
        const btScalar result = user.addSingleResult(r, normalInWorldSpace);
        // The user may have shortened the query or left it as it was. Copying its fraction back
        // keeps the rest of this child's test in step with that decision.
        this->m_closestHitFraction = user.m_closestHitFraction;
        return result;
    }
};
using RayChildInfo = ChildInfo<btCollisionWorld::RayResultCallback, btCollisionWorld::LocalRayResult>;
using SweepChildInfo = ChildInfo<btCollisionWorld::ConvexResultCallback, btCollisionWorld::LocalConvexResult>;

// Serves both as the visitor of a compound's bounds tree, whose leaves hold child indices, and as
// the target of a plain loop over the children. It keeps the pose by reference, so the object's
// transform must stay put during the walk.
struct RayChildren final : btDbvt::ICollide {
    RayWalk& walk;
    const btCollisionObject* object;
    const btCompoundShape* compound;
    const btTransform& pose;
    RayChildren(RayWalk& w, const btCollisionObject* o, const btCompoundShape* c, const btTransform& p)
        : walk(w), object(o), compound(c), pose(p) {}
    void Process(const btDbvtNode* leaf) override { Child(leaf->dataAsInt); }
    void Child(int i) {
        const btCollisionShape* s = compound->getChildShape(i);
        const btTransform childPose = pose * compound->getChildTransform(i);
        // Settles primitive children in closed form, hit or miss; the others go through Bullet
        // with an adapter that adds the child index.
        if (RayPrimitive(walk, object, i, s, childPose)) return;
        btCollisionObjectWrapper w(nullptr, s, object, childPose, -1, i);
        RayChildInfo info(i, walk.cb);
        btCollisionWorld::rayTestSingleInternal(walk.fromT, walk.toT, &w, info);
    }
};

void RayObject(RayWalk& walk, const btCollisionObject* o) {
    const btCollisionShape* s = o->getCollisionShape();
    const btTransform& pose = o->getWorldTransform();
    // A child of -1 makes ReportRay leave out the shape info.
    if (RayPrimitive(walk, o, -1, s, pose)) return;
    if (!s->isCompound()) {
        // The cast only satisfies Bullet's signature, which takes a non-const object.
        btCollisionWorld::rayTestSingle(walk.fromT, walk.toT, const_cast<btCollisionObject*>(o), s, pose, walk.cb);
        return;
    }
    auto* compound = static_cast<const btCompoundShape*>(s);
    RayChildren children(walk, o, compound, pose);
    if (const btDbvt* tree = compound->getDynamicAabbTree()) {
        // The tree's bounds are in the compound's own frame, so both ends of the ray are brought
        // there first.
        btDbvt::rayTest(tree->m_root, pose.inverseTimes(walk.fromT).getOrigin(),
                        pose.inverseTimes(walk.toT).getOrigin(), children);
    } else {
        for (int i = 0; i < compound->getNumChildShapes(); ++i) children.Child(i);
    }
}

// --- sweeps -----------------------------------------------------------------------------------

constexpr double kSweepRoom = 0.01;  // over Bullet's 1 mm: its cast ends within that of the shape

// The bounding box of a box, sphere or capsule in its own frame.
btVector3 HalfOf(Kind kind, const btCollisionShape* s) {
    if (kind == Kind::kBox) return static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
    if (kind == Kind::kSphere) {
        const btScalar r = static_cast<const btSphereShape*>(s)->getRadius();
        return {r, r, r};
    }
    auto* c = static_cast<const btCapsuleShape*>(s);
    const btScalar r = c->getRadius();
    btVector3 h(r, r, r);
    // The half height covers only the inner segment, so the cap radius is added to it: a radius of
    // 0.5 and a half height of 1 along y give (0.5, 1.5, 0.5).
    h[c->getUpAxis()] += c->getHalfHeight();
    return h;
}

struct SweepWalk;
void SweepObject(SweepWalk& walk, const btCollisionObject* o);

// Holds one sweep for its whole walk. The node stack is kept here so that the compounds met along
// the way share its storage.
struct SweepWalk final : btBroadphaseRayCallback {
    const btConvexShape* cast;
    btTransform from, to;
    btCollisionWorld::ConvexResultCallback& cb;
    btScalar allowed;
    bool bounded = false;  // the cast has a box to test shapes against
    btVector3 castHalf;
    Dv castAxes[3], fromD, moveD;  // of a bounded cast, in double for the box test
    btNodeStack stack;

    SweepWalk(const btConvexShape* c, const btTransform& f, const btTransform& e,
              btCollisionWorld::ConvexResultCallback& r, btScalar a)
        : cast(c), from(f), to(e), cb(r), allowed(a) {
        Aim(*this, to.getOrigin() - from.getOrigin());
        const Kind kind = KindOf(cast);
        // The box test assumes fixed axes, so a cast that turns on its way, or one that is neither
        // a box nor a sphere, stays unbounded and goes to Bullet for each shape that passes the
        // filter.
        if ((kind == Kind::kBox || kind == Kind::kSphere) && from.getBasis() == to.getBasis()) {
            bounded = true;
            castHalf = HalfOf(kind, cast);
            for (int i = 0; i < 3; ++i) castAxes[i] = ToD(from.getBasis().getColumn(i));
            fromD = ToD(from.getOrigin());
            moveD = Sub(ToD(to.getOrigin()), fromD);
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (cb.needsCollision(o->getBroadphaseHandle())) SweepObject(*this, o);
        return true;
    }

    // Whether the cast's box, swept, comes near the box of the shape before the best hit so far.
    // Bullet's shapes lie inside these boxes (margins inside, capsules and spheres within their
    // bounds), so a shape this rules out is one Bullet's cast would not hit.
    bool MayHit(const btCollisionShape* s, const btTransform& pose) const {
        const Kind kind = KindOf(s);
        // True means only that the shape is not ruled out; Bullet still decides whether there is a
        // hit.
        if (!bounded || kind == Kind::kOther) return true;
        const btVector3 targetHalf = HalfOf(kind, s);
        const btMatrix3x3& b = pose.getBasis();
        const Dv start = Sub(fromD, ToD(pose.getOrigin()));
        const Dv& move = moveD;
        const Dv* ca = castAxes;
        Dv cb3[3];
        for (int i = 0; i < 3; ++i) cb3[i] = ToD(b.getColumn(i));
        // The part of the sweep, as fractions, in which no axis tried so far separates the two
        // boxes. Each call of the lambda narrows it, and an empty interval proves a miss.
        double enter = 0, exit = 1;
        auto separates = [&](const Dv& axis) {
            const double len2 = Dot(axis, axis);
            if (len2 < 1e-10) return false;  // parallel edges: the face axes cover them
            // The axis is not normalized, so the room is scaled by its length to match the
            // projections added next.
            double reach = kSweepRoom * std::sqrt(len2);
            for (int i = 0; i < 3; ++i)
                reach += castHalf[i] * std::fabs(Dot(axis, ca[i])) + targetHalf[i] * std::fabs(Dot(axis, cb3[i]));
            const double p = Dot(start, axis), v = Dot(move, axis);
            // Without motion along the axis the gap stays the same for the whole sweep, so this
            // one comparison settles the axis and avoids dividing by almost zero.
            if (std::fabs(v) < 1e-12) return std::fabs(p) > reach;
            // The times at which the projections begin and cease to overlap. With p = -5, v = 10
            // and reach = 1, they meet at 0.4 and part at 0.6.
            double t1 = (-reach - p) / v, t2 = (reach - p) / v;
            if (t1 > t2) std::swap(t1, t2);
            enter = std::max(enter, t1);
            exit = std::min(exit, t2);
            return enter > exit;
        };
        // Two boxes are apart exactly when one of 15 axes separates them: the three face normals
        // of each here, then the nine cross products of their edges.
        for (int i = 0; i < 3; ++i)
            if (separates(ca[i]) || separates(cb3[i])) return false;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const Dv& x = ca[i];
                const Dv& y = cb3[j];
                if (separates({{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]}}))
                    return false;
            }
        // Bullet keeps only a hit nearer than the best so far; its fraction is past `enter`.
        return enter < cb.m_closestHitFraction;
    }
};

struct SweepChildren final : btDbvt::ICollide {
    SweepWalk& walk;
    const btCollisionObjectWrapper& parent;
    const btCompoundShape* compound;
    const btTransform& pose;
    SweepChildren(SweepWalk& w, const btCollisionObjectWrapper& p, const btCompoundShape* c, const btTransform& t)
        : walk(w), parent(p), compound(c), pose(t) {}
    void Process(const btDbvtNode* leaf) override { Child(leaf->dataAsInt); }
    void Child(int i) {
        const btCollisionShape* s = compound->getChildShape(i);
        const btTransform childPose = pose * compound->getChildTransform(i);
        // Reads the callback's current fraction, so a hit on one child can rule out the children
        // after it.
        if (!walk.MayHit(s, childPose)) return;
        SweepChildInfo info(i, walk.cb);
        btCollisionObjectWrapper w(&parent, s, parent.getCollisionObject(), childPose, -1, i);
        btCollisionWorld::objectQuerySingleInternal(walk.cast, walk.from, walk.to, &w, info, walk.allowed);
    }
};

void SweepObject(SweepWalk& walk, const btCollisionObject* o) {
    const btCollisionShape* s = o->getCollisionShape();
    const btTransform& pose = o->getWorldTransform();
    // The children below keep a reference to this wrapper as their parent, so it has to live until
    // the tree walk ends.
    btCollisionObjectWrapper w(nullptr, s, o, pose, -1, -1);
    if (!s->isCompound()) {
        if (walk.MayHit(s, pose))
            btCollisionWorld::objectQuerySingleInternal(walk.cast, walk.from, walk.to, &w, walk.cb, walk.allowed);
        return;
    }
    auto* compound = static_cast<const btCompoundShape*>(s);
    SweepChildren children(walk, w, compound, pose);
    if (const btDbvt* tree = compound->getDynamicAabbTree()) {
        btVector3 lo, hi, toLo, toHi;
        // Joins the cast's bounds at both ends of the sweep, taken in the compound's frame, where
        // the tree's leaves are. This only picks the children to try; MayHit and Bullet then test
        // each one.
        walk.cast->getAabb(pose.inverse() * walk.from, lo, hi);
        walk.cast->getAabb(pose.inverse() * walk.to, toLo, toHi);
        lo.setMin(toLo);
        hi.setMax(toHi);
        const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
        tree->collideTVNoStackAlloc(tree->m_root, bounds, walk.stack, children);
    } else {
        for (int i = 0; i < compound->getNumChildShapes(); ++i) children.Child(i);
    }
}

// --- sphere overlaps --------------------------------------------------------------------------

// Whether a sphere (centre c, radius r) overlaps a box, sphere or capsule as Bullet's contact query
// sees them: the point on the shape, the normal from the shape toward the sphere, the distance
// (negative inside).
bool SphereMeets(Kind kind, const btCollisionShape* s, const btTransform& pose, const Dv& c, double r, btVector3& point,
                 btVector3& normal, btScalar& distance) {
    const Dv origin = ToD(pose.getOrigin());
    if (kind == Kind::kSphere) {
        const double radius = static_cast<const btSphereShape*>(s)->getRadius();
        const Dv diff = Sub(c, origin);
        const double len = std::sqrt(Dot(diff, diff));
        // Spheres that exactly touch count, with distance 0. Radii of 1 and 1 with centres 1.5
        // apart give -0.5.
        if (len > r + radius) return false;
        // Concentric spheres have no direction between them, so the x axis is used instead of
        // dividing by zero.
        Dv n = len > SIMD_EPSILON ? AddScaled({{0, 0, 0}}, diff, 1 / len) : Dv{{1, 0, 0}};
        point = ToBt(AddScaled(origin, n, radius));
        normal = ToBt(n);
        distance = btScalar(len - (r + radius));
        return true;
    }
    const btMatrix3x3& basis = pose.getBasis();
    const Dv lc = ToLocal(basis, Sub(c, origin));
    Dv core = lc, n;  // the nearest point of the shape's core, and the normal
    double margin, len;
    if (kind == Kind::kCapsule) {
        auto* cap = static_cast<const btCapsuleShape*>(s);
        const int axis = cap->getUpAxis();
        core = {{0, 0, 0}};
        core[axis] = std::clamp(lc[axis], double(-cap->getHalfHeight()), double(cap->getHalfHeight()));
        margin = cap->getRadius();
    } else {
        auto* box = static_cast<const btBoxShape*>(s);
        // The box is treated as a smaller core box grown by its margin, so its corners are rounded
        // for this test.
        const Dv h = ToD(box->getHalfExtentsWithoutMargin());
        for (int i = 0; i < 3; ++i) core[i] = std::clamp(lc[i], -h[i], h[i]);
        margin = box->getMargin();
    }
    const Dv diff = Sub(lc, core);
    const double len2 = Dot(diff, diff);
    Dv local;
    // A zero offset means that the centre lies in a box's core, where no direction leads out, and
    // the other branch picks a face. A capsule's core is a mere segment, so it stays here.
    if (len2 > 0 || kind == Kind::kCapsule) {
        len = std::sqrt(len2);
        if (len > r + margin) return false;
        n = len > SIMD_EPSILON ? AddScaled({{0, 0, 0}}, diff, 1 / len) : Dv{{1, 0, 0}};
        local = AddScaled(core, n, margin);
        distance = btScalar(len - margin - r);
    } else {
        // The centre inside the core: out through the nearest face of the whole box.
        const Dv h = ToD(static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin());
        int face = 0;
        // The face with the least depth wins, and a tie keeps the lower axis. With half extents of
        // 1, a centre at (0.8, 0, 0) and r = 0.5, it is the +x face: the point is (1, 0, 0) and
        // the distance -(1 - 0.8) - 0.5 = -0.7.
        for (int i = 1; i < 3; ++i)
            if (h[i] - std::fabs(lc[i]) < h[face] - std::fabs(lc[face])) face = i;
        const double side = lc[face] >= 0 ? 1 : -1;
        n = {{0, 0, 0}};
        n[face] = side;
        local = lc;
        local[face] = side * h[face];
        distance = btScalar(-(h[face] - std::fabs(lc[face])) - r);
    }
    point = ToBt(AddScaled(origin, ToWorld(basis, local), 1));
    normal = ToBt(ToWorld(basis, n));
    return true;
}

// Tests one sphere probe against what the broadphase finds around it. The constructor casts the
// probe's shape to a sphere unchecked, so QuerySphereContacts checks the kind first; centre,
// radius and bounds are read once, so the probe must not move during the walk.
struct ContactWalk final : btBroadphaseAabbCallback {
    btCollisionWorld& world;
    btCollisionObject& probe;
    btCollisionWorld::ContactResultCallback& cb;
    btCollisionObjectWrapper probeWrap;
    Dv center;
    double radius;
    btVector3 probeLo, probeHi;
    btNodeStack stack;

    ContactWalk(btCollisionWorld& w, btCollisionObject& p, btCollisionWorld::ContactResultCallback& c)
        : world(w), probe(p), cb(c), probeWrap(nullptr, p.getCollisionShape(), &p, p.getWorldTransform(), -1, -1) {
        center = ToD(p.getWorldTransform().getOrigin());
        radius = static_cast<const btSphereShape*>(p.getCollisionShape())->getRadius();
        p.getCollisionShape()->getAabb(p.getWorldTransform(), probeLo, probeHi);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The probe may itself be in the world, and would otherwise report contact with itself.
        if (o == &probe) return true;
        if (cb.needsCollision(o->getBroadphaseHandle())) Object(o);
        return true;
    }

    // An overlap, to the callback with the probe first (Bullet puts a compound's child first; the
    // points say which is which either way).
    void Test(const btCollisionObjectWrapper& other, int child) {
        btVector3 onOther, normal;
        btScalar distance;
        if (!SphereMeets(KindOf(other.getCollisionShape()), other.getCollisionShape(), other.getWorldTransform(),
                         center, radius, onOther, normal, distance))
            return;
        // The distance is negative in an overlap, so this steps into the shape: a surface point at
        // x = 1 with normal +x and distance -0.3 puts the probe's point at x = 0.7.
        const btVector3 onProbe = onOther + normal * distance;
        btManifoldPoint cp(probe.getWorldTransform().invXform(onProbe),
                           other.getCollisionObject()->getWorldTransform().invXform(onOther), normal, distance);
        cp.m_positionWorldOnA = onProbe;
        cp.m_positionWorldOnB = onOther;
        cp.m_partId0 = cp.m_index0 = cp.m_partId1 = -1;
        cp.m_index1 = child;
        // The manifold point and both wrappers are locals or members of this walk, so the callback
        // has to copy what it wants to keep.
        cb.addSingleResult(cp, &probeWrap, -1, -1, &other, -1, child);
    }

    struct Children final : btDbvt::ICollide {
        ContactWalk& walk;
        const btCollisionObjectWrapper& parent;
        const btCompoundShape* compound;
        Children(ContactWalk& w, const btCollisionObjectWrapper& p, const btCompoundShape* c)
            : walk(w), parent(p), compound(c) {}
        void Process(const btDbvtNode* leaf) override { Child(leaf->dataAsInt); }
        void Child(int i) {
            const btCollisionShape* s = compound->getChildShape(i);
            const btTransform childPose = parent.getWorldTransform() * compound->getChildTransform(i);
            btVector3 lo, hi;
            s->getAabb(childPose, lo, hi);
            // Compounds without a tree send every child here, so each child's world bounds are
            // checked before the exact test.
            if (!TestAabbAgainstAabb2(lo, hi, walk.probeLo, walk.probeHi)) return;
            btCollisionObjectWrapper w(&parent, s, parent.getCollisionObject(), childPose, -1, i);
            walk.Test(w, i);
        }
    };

    void Object(btCollisionObject* o) {
        const btCollisionShape* s = o->getCollisionShape();
        btCollisionObjectWrapper w(nullptr, s, o, o->getWorldTransform(), -1, -1);
        if (KindOf(s) != Kind::kOther) {
            Test(w, -1);
            return;
        }
        auto* compound = s->isCompound() ? static_cast<const btCompoundShape*>(s) : nullptr;
        // A compound with even one unsupported child goes to Bullet whole, so its children are not
        // reported by both routes.
        if (!compound || !AllPrimitive(compound)) {
            world.contactPairTest(&probe, o, cb);
            return;
        }
        Children children(*this, w, compound);
        if (const btDbvt* tree = compound->getDynamicAabbTree()) {
            btVector3 lo, hi;
            // Takes the probe's bounds in the compound's frame, to match the tree's leaves.
            probe.getCollisionShape()->getAabb(o->getWorldTransform().inverse() * probe.getWorldTransform(), lo, hi);
            const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
            tree->collideTVNoStackAlloc(tree->m_root, bounds, stack, children);
        } else {
            for (int i = 0; i < compound->getNumChildShapes(); ++i) children.Child(i);
        }
    }
};

}  // namespace

void QueryRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
              btCollisionWorld::RayResultCallback& cb) {
    // A ray with practically no length has no direction, and reports nothing.
    if ((to - from).fuzzyZero()) return;
    RayWalk walk(from, to, cb);
    world.getBroadphase()->rayTest(from, to, walk);
}

void QuerySweep(btCollisionWorld& world, const btConvexShape* cast, const btTransform& from, const btTransform& to,
                btCollisionWorld::ConvexResultCallback& cb, btScalar allowedPenetration) {
    // The cast's bounds over the sweep, as Bullet takes them.
    btVector3 lo, hi;
    {
        btVector3 linVel, angVel;
        // Over a time of 1 the velocity equals the whole motion, so angVel holds the full turn
        // from start to end.
        btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
        btTransform r;
        r.setIdentity();
        r.setRotation(from.getRotation());
        // The position and linear motion are left out because the broadphase walk below carries
        // these bounds from one origin to the other. Including them would count the travel twice.
        cast->calculateTemporalAabb(r, btVector3(0, 0, 0), angVel, 1.0f, lo, hi);
    }
    SweepWalk walk(cast, from, to, cb, allowedPenetration);
    world.getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), walk, lo, hi);
}

void QuerySphereContacts(btCollisionWorld& world, btCollisionObject& probe,
                         btCollisionWorld::ContactResultCallback& cb) {
    // A probe of another kind, or a scaled sphere, gets Bullet's full contact test with the same
    // callback.
    if (KindOf(probe.getCollisionShape()) != Kind::kSphere) {
        world.contactTest(&probe, cb);
        return;
    }
    ContactWalk walk(world, probe, cb);
    world.getBroadphase()->aabbTest(walk.probeLo, walk.probeHi, walk);
}

}  // namespace Quillway::Platform
