// The world's queries against Bullet's own: the same bare collision world asked both ways.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/world_queries.h"

using namespace Quillway::Platform;

namespace {

// Bullet's convex cast stops once within 1 cm of the surface (its iteration ends at a squared
// distance of 1e-4), so its points and fractions are good to about that.
constexpr float kBulletReach = 0.012f;

class RawWorld {
public:
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    ~RawWorld() {
        for (auto& o : objects_) world.removeCollisionObject(o.get());
    }

    template <class S, class... A>
    S* Shape(A&&... args) {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S* raw = s.get();
        shapes_.push_back(std::move(s));
        return raw;
    }
    btCollisionObject* Add(btCollisionShape* shape, const btTransform& pose) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(pose);
        world.addCollisionObject(o.get());
        objects_.push_back(std::move(o));
        return objects_.back().get();
    }
    const btCollisionObject* Object(size_t i) const { return objects_[i].get(); }
    std::string Name(const btCollisionObject* o) const {
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].get() == o)
                return "object " + std::to_string(i) + " (shape " + o->getCollisionShape()->getName() + ")";
        return "?";
    }

    btTriangleMesh* Mesh() {
        meshes_.push_back(std::make_unique<btTriangleMesh>());
        return meshes_.back().get();
    }

private:
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// A seeded clutter of every shape the world builds, posed anywhere in a 12 m cube: boxes (margins
// as the engine sets them, none, or thick), spheres, capsules along each axis, compounds of them
// with and without their own tree, and shapes the queries leave to Bullet (a hull, alone and as a
// compound's child, and a triangle mesh).
struct Clutter {
    RawWorld raw;
    std::mt19937 rng;

    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    btTransform Pose(float spread) {
        btQuaternion q(U(-1, 1), U(-1, 1), U(-1, 1), U(-1, 1));
        if (q.length2() < 1e-4f) q = btQuaternion::getIdentity();
        return btTransform(q.normalized(), btVector3(U(-spread, spread), U(-spread, spread), U(-spread, spread)));
    }
    btCollisionShape* Primitive() {
        switch (rng() % 3) {
            case 0: {
                btVector3 half(U(0.05f, 2), U(0.05f, 2), U(0.05f, 2));
                auto* box = raw.Shape<btBoxShape>(half);
                const float least = std::min({half.x(), half.y(), half.z()});
                const float margins[] = {std::min(0.04f, 0.25f * least), 0.0f, 0.5f * least};
                box->setMargin(margins[rng() % 3]);
                return box;
            }
            case 1: return raw.Shape<btSphereShape>(U(0.1f, 1.5f));
            default: {
                const float r = U(0.1f, 1), straight = U(0, 2);
                switch (rng() % 3) {
                    case 0: return raw.Shape<btCapsuleShapeX>(r, straight);
                    case 1: return raw.Shape<btCapsuleShape>(r, straight);
                    default: return raw.Shape<btCapsuleShapeZ>(r, straight);
                }
            }
        }
    }
    btCollisionShape* Hull() {
        auto* hull = raw.Shape<btConvexHullShape>();
        for (int i = 0; i < 8; ++i) hull->addPoint(btVector3(U(-1, 1), U(-1, 1), U(-1, 1)), false);
        hull->recalcLocalAabb();
        return hull;
    }

    explicit Clutter(uint32_t seed) : rng(seed) {
        for (int i = 0; i < 30; ++i) {
            const unsigned kind = rng() % 10;
            if (kind < 6) {
                raw.Add(Primitive(), Pose(6));
            } else if (kind < 9) {
                auto* compound = raw.Shape<btCompoundShape>(kind != 8);
                const int children = 1 + static_cast<int>(rng() % 4);
                for (int c = 0; c < children; ++c)
                    compound->addChildShape(Pose(1.5f), (rng() % 6 == 0) ? Hull() : Primitive());
                raw.Add(compound, Pose(6));
            } else if (rng() % 2) {
                raw.Add(Hull(), Pose(6));
            } else {
                btTriangleMesh* mesh = raw.Mesh();
                for (int t = 0; t < 4; ++t)
                    mesh->addTriangle(btVector3(U(-2, 2), U(-2, 2), U(-2, 2)), btVector3(U(-2, 2), U(-2, 2), U(-2, 2)),
                                      btVector3(U(-2, 2), U(-2, 2), U(-2, 2)));
                raw.Add(raw.Shape<btBvhTriangleMeshShape>(mesh, true), Pose(6));
            }
        }
        raw.world.updateAabbs();
    }
};

// --- rays -------------------------------------------------------------------------------------

struct RayHitRecord {
    const btCollisionObject* object;
    int child;
    float fraction;
    btVector3 normal;
};

// Keeps every hit (nearest = false) or only the nearest, as the world's own callbacks do; returns
// the fraction the query goes on with.
template <class Hit>
btScalar Keep(std::vector<Hit>& hits, bool nearest, btScalar& closest, const Hit& h) {
    if (!nearest) {
        hits.push_back(h);
        return closest;
    }
    hits.assign(1, h);
    closest = h.fraction;
    return h.fraction;
}

// Every hit a ray reports (nearest = false), or only the nearest, as the world's own callback keeps it.
struct RayRecorder : btCollisionWorld::RayResultCallback {
    bool nearest;
    std::vector<RayHitRecord> hits;
    explicit RayRecorder(bool n) : nearest(n) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Keep(
            hits, nearest, m_closestHitFraction,
            {r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, r.m_hitFraction, n});
    }
};

std::vector<RayHitRecord> BulletRay(RawWorld& raw, btVector3 from, btVector3 to, bool nearest) {
    RayRecorder rec(nearest);
    raw.world.rayTest(from, to, rec);
    return rec.hits;
}
std::vector<RayHitRecord> OurRay(RawWorld& raw, btVector3 from, btVector3 to, bool nearest) {
    RayRecorder rec(nearest);
    QueryRay(raw.world, from, to, rec);
    return rec.hits;
}

// The part a hit names, and its pose.
const btCollisionShape* PartOf(const RayHitRecord& h, btTransform& pose) {
    const btCollisionShape* s = h.object->getCollisionShape();
    pose = h.object->getWorldTransform();
    if (!s->isCompound() || h.child < 0) return s;
    auto* c = static_cast<const btCompoundShape*>(s);
    pose = pose * c->getChildTransform(h.child);
    return c->getChildShape(h.child);
}

// How far a point lies from the surface of a box, sphere or capsule (0 for other shapes).
float OffSurface(const btCollisionShape* s, const btTransform& pose, btVector3 point) {
    const btVector3 p = pose.invXform(point);
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 q = p.absolute() - static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            const btVector3 out(std::max(q.x(), 0.0f), std::max(q.y(), 0.0f), std::max(q.z(), 0.0f));
            return std::fabs(out.length() + std::min(std::max({q.x(), q.y(), q.z()}), 0.0f));
        }
        case SPHERE_SHAPE_PROXYTYPE: return std::fabs(p.length() - static_cast<const btSphereShape*>(s)->getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            btVector3 q = p;
            q[c->getUpAxis()] -= std::clamp(p[c->getUpAxis()], -c->getHalfHeight(), c->getHalfHeight());
            return std::fabs(q.length() - c->getRadius());
        }
        default: return 0;
    }
}

// How far a point on a box's face lies from the face's edges (far for other shapes): nearer than a
// few centimetres Bullet's normal leans toward the next face.
float EdgeClearance(const btCollisionShape* s, const btTransform& pose, btVector3 point) {
    if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) return 1;
    const btVector3 p = pose.invXform(point).absolute();
    const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
    int face = 0;
    for (int i = 1; i < 3; ++i)
        if (p[i] - h[i] > p[face] - h[face]) face = i;
    return std::min(h[(face + 1) % 3] - p[(face + 1) % 3], h[(face + 2) % 3] - p[(face + 2) % 3]);
}

// Whether the same parts are hit, none at a grazing angle, when the ray moves sideways by a little
// more than Bullet's tolerance: else Bullet's near misses and silhouettes decide.
bool Clear(RawWorld& raw, btVector3 from, btVector3 to) {
    const btVector3 dir = (to - from).normalized();
    btVector3 u, v;
    btPlaneSpace1(dir, u, v);
    const auto base = OurRay(raw, from, to, false);
    for (const auto& h : base)
        if (std::fabs(h.normal.dot(dir)) < 0.25f) return false;
    const float step = 2.5f * kBulletReach;
    for (btVector3 side : {u * step, -u * step, v * step, -v * step}) {
        const auto moved = OurRay(raw, from + side, to + side, false);
        if (moved.size() != base.size()) return false;
        for (size_t i = 0; i < base.size(); ++i)
            if (moved[i].object != base[i].object || moved[i].child != base[i].child) return false;
    }
    return true;
}

// Rays from outside the clutter or inside it (where they start inside shapes), ending short of it
// or beyond, over clutters of several seeds: each ray the closed-form tests answer clearly.
template <class F>
void ForClearRays(F&& check) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Clutter scene(seed);
        for (int k = 0; k < 400; ++k) {
            btVector3 from = k % 2 ? btVector3(scene.U(-1, 1), scene.U(-1, 1), scene.U(-1, 1)).normalized() * 12
                                   : btVector3(scene.U(-6, 6), scene.U(-6, 6), scene.U(-6, 6));
            btVector3 at(scene.U(-4, 4), scene.U(-4, 4), scene.U(-4, 4));
            btVector3 to = from + (at - from).normalized() * scene.U(2, 30);
            if (!Clear(scene.raw, from, to)) continue;
            SCOPED_TRACE("seed " + std::to_string(seed) + " ray " + std::to_string(k));
            check(scene.raw, from, to);
        }
    }
}

TEST(WorldQueries, RaysMeetWhatBulletsOwnRaysMeetInTheSameOrder) {
    ForClearRays([](RawWorld& raw, btVector3 from, btVector3 to) {
        const btVector3 dir = (to - from).normalized();
        const float length = (to - from).length();
        // Bullet's cast sometimes ends its iterations off the shape and reports that as a hit: those
        // are set aside (and none of them is one of ours).
        std::vector<RayHitRecord> theirs, strays;
        for (const auto& h : BulletRay(raw, from, to, false)) {
            btTransform pose;
            const btCollisionShape* part = PartOf(h, pose);
            (OffSurface(part, pose, from + (to - from) * h.fraction) > kBulletReach ? strays : theirs).push_back(h);
        }
        const auto ours = OurRay(raw, from, to, false);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(raw.Name(theirs[i].object));
            EXPECT_EQ(ours[i].object, theirs[i].object);
            EXPECT_EQ(ours[i].child, theirs[i].child);
            btTransform pose;
            const btCollisionShape* part = PartOf(ours[i], pose);
            const btVector3 point = from + (to - from) * ours[i].fraction;
            EXPECT_LT(OffSurface(part, pose, point), 1e-4f * std::max(1.0f, length));
            // Bullet stops short of the surface by up to its tolerance, never past it.
            const float ourDistance = ours[i].fraction * length, theirDistance = theirs[i].fraction * length;
            EXPECT_LE(theirDistance, ourDistance + 1e-4f);
            EXPECT_GE(theirDistance, ourDistance - kBulletReach / std::fabs(ours[i].normal.dot(dir)));
            EXPECT_NEAR(ours[i].normal.length(), 1, 1e-5f);
            // Bullet's normal is the last direction of its iteration: off by a few degrees, and near
            // a box's edge leaning toward the next face.
            EXPECT_GE(ours[i].normal.dot(theirs[i].normal), EdgeClearance(part, pose, point) > 0.05f ? 0.98f : 0.0f);
        }
        for (const auto& s : strays)
            for (const auto& h : ours)
                EXPECT_FALSE(h.object == s.object && h.child == s.child &&
                             std::fabs(h.fraction - s.fraction) * length < 0.1f);
        // The nearest hit, as the world asks for it, is the nearest of those.
        const auto nearest = OurRay(raw, from, to, true);
        ASSERT_EQ(nearest.size(), ours.empty() ? 0u : 1u);
        if (ours.empty()) return;
        size_t best = 0;
        for (size_t i = 1; i < ours.size(); ++i)
            if (ours[i].fraction < ours[best].fraction) best = i;
        EXPECT_EQ(nearest[0].object, ours[best].object);
        EXPECT_EQ(nearest[0].child, ours[best].child);
        EXPECT_EQ(nearest[0].fraction, ours[best].fraction);
        // Against Bullet's own nearest where no other hit comes within its tolerance of it.
        bool alone = strays.empty();
        for (size_t i = 0; i < ours.size(); ++i)
            if (i != best && (ours[i].fraction - ours[best].fraction) * length < 0.05f) alone = false;
        if (alone) {
            const auto bullet = BulletRay(raw, from, to, true);
            ASSERT_EQ(bullet.size(), 1u);
            EXPECT_EQ(nearest[0].object, bullet[0].object);
            EXPECT_EQ(nearest[0].child, bullet[0].child);
        }
    });
}

// One shape at a time, with answers worked out by hand. `bullet` says whether Bullet's own ray
// agrees: it reports rays that pass within its tolerance of a shape as hits.
TEST(WorldQueries, RayEdgeCasesHaveTheirExactAnswers) {
    enum Shape { kBox, kThinMarginBox, kThickMarginBox, kLongBoxTurned, kSphere, kCapsuleY, kCapsuleX, kBoxChild };
    struct Case {
        const char* name;
        Shape shape;
        btVector3 from, to;
        bool hit;
        float distance;
        btVector3 normal;
        bool bullet;
    };
    const Case cases[] = {
        {"box face", kBox, {-5, 0, 0}, {5, 0, 0}, true, 4, {-1, 0, 0}, true},
        {"from inside a box", kBox, {0, 0.2f, 0}, {5, 0.2f, 0}, false, 0, {}, true},
        {"from a box's face, outward", kBox, {-1, 0, 0}, {-5, 0, 0}, false, 0, {}, true},
        {"from a box's face, inward", kBox, {-1, 0, 0}, {5, 0, 0}, false, 0, {}, true},
        {"ending just short of a face", kBox, {-5, 0, 0}, {-1.001f, 0, 0}, false, 0, {}, true},
        {"ending just past a face", kBox, {-5, 0, 0}, {-0.999f, 0, 0}, true, 4, {-1, 0, 0}, true},
        {"along a face's plane", kBox, {-5, 1, 0.3f}, {5, 1, 0.3f}, true, 4, {-1, 0, 0}, true},
        {"a millimetre inside a face's plane", kBox, {-5, 0.999f, 0.3f}, {5, 0.999f, 0.3f}, true, 4, {-1, 0, 0}, true},
        {"a millimetre outside a face's plane", kBox, {-5, 1.001f, 0.3f}, {5, 1.001f, 0.3f}, false, 0, {}, false},
        {"across an edge's corner region", kBox, {-5, 0.99f, 0.99f}, {5, 0.99f, 0.99f}, true, 4, {-1, 0, 0}, true},
        {"box without margin", kThinMarginBox, {0, -5, 0}, {0, 5, 0}, true, 4, {0, -1, 0}, true},
        {"box with a thick margin", kThickMarginBox, {0.9f, 0.9f, 5}, {0.9f, 0.9f, -5}, true, 4, {0, 0, 1}, true},
        {"turned long box, end", kLongBoxTurned, {0, -5, 0}, {0, 5, 0}, true, 3, {0, -1, 0}, true},
        {"turned long box, side", kLongBoxTurned, {-5, 1.5f, 0}, {5, 1.5f, 0}, true, 4.5f, {-1, 0, 0}, true},
        {"sphere head on", kSphere, {-5, 0, 0}, {5, 0, 0}, true, 4, {-1, 0, 0}, true},
        {"sphere, off centre", kSphere, {-5, 0.6f, 0}, {5, 0.6f, 0}, true, 4.2f, {-0.8f, 0.6f, 0}, true},
        {"from inside a sphere", kSphere, {0.3f, 0, 0}, {5, 0, 0}, false, 0, {}, true},
        {"sphere passed a few millimetres off", kSphere, {-5, 1.004f, 0}, {5, 1.004f, 0}, false, 0, {}, false},
        {"capsule side", kCapsuleY, {-5, 0.2f, 0}, {5, 0.2f, 0}, true, 4.5f, {-1, 0, 0}, true},
        {"capsule cap, head on", kCapsuleY, {0, 5, 0}, {0, -5, 0}, true, 4, {0, 1, 0}, true},
        {"capsule cap, aslant", kCapsuleY, {-5, 0.9f, 0}, {5, 0.9f, 0}, true, 4.7f, {-0.6f, 0.8f, 0}, true},
        {"from inside a capsule's cap", kCapsuleY, {0, 0.8f, 0}, {0, 5, 0}, false, 0, {}, true},
        {"capsule along x", kCapsuleX, {-5, 0, 0}, {5, 0, 0}, true, 4, {-1, 0, 0}, true},
        {"box child of a turned compound", kBoxChild, {-5, 2, 0}, {5, 2, 0}, true, 4, {-1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawWorld raw;
        btTransform pose = btTransform::getIdentity();
        btCollisionShape* shape = nullptr;
        switch (c.shape) {
            case kBox: shape = raw.Shape<btBoxShape>(btVector3(1, 1, 1)); break;
            case kThinMarginBox:
                shape = raw.Shape<btBoxShape>(btVector3(1, 1, 1));
                shape->setMargin(0);
                break;
            case kThickMarginBox:
                shape = raw.Shape<btBoxShape>(btVector3(1, 1, 1));
                shape->setMargin(0.5f);
                break;
            case kLongBoxTurned:
                shape = raw.Shape<btBoxShape>(btVector3(2, 0.5f, 0.25f));
                pose.setRotation(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI));  // its long side along y
                break;
            case kSphere: shape = raw.Shape<btSphereShape>(1); break;
            case kCapsuleY: shape = raw.Shape<btCapsuleShape>(0.5f, 1); break;
            case kCapsuleX: shape = raw.Shape<btCapsuleShapeX>(0.5f, 1); break;
            case kBoxChild: {
                auto* compound = raw.Shape<btCompoundShape>();
                compound->addChildShape(btTransform::getIdentity(), raw.Shape<btSphereShape>(0.2f));
                compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(2, 0, 0)),
                                        raw.Shape<btBoxShape>(btVector3(1, 1, 1)));
                shape = compound;
                pose.setRotation(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI));  // the child now at y = 2
                break;
            }
        }
        const btCollisionObject* object = raw.Add(shape, pose);
        raw.world.updateAabbs();
        const auto ours = OurRay(raw, c.from, c.to, true);
        ASSERT_EQ(ours.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(ours[0].object, object);
            EXPECT_EQ(ours[0].child, c.shape == kBoxChild ? 1 : -1);
            EXPECT_NEAR(ours[0].fraction * (c.to - c.from).length(), c.distance, 1e-5f);
            EXPECT_LT(ours[0].normal.distance(c.normal), 1e-5f);
        }
        EXPECT_EQ(BulletRay(raw, c.from, c.to, true).size() == ours.size(), c.bullet);
        // A ray of no length meets nothing.
        EXPECT_TRUE(OurRay(raw, c.from, c.from, true).empty());
    }
}

// --- sweeps -----------------------------------------------------------------------------------

struct SweepHitRecord {
    const btCollisionObject* object;
    int child;
    float fraction;
    btVector3 point, normal;
    bool operator==(const SweepHitRecord& o) const {
        return object == o.object && child == o.child && fraction == o.fraction && point == o.point &&
               normal == o.normal;
    }
};

struct SweepRecorder : btCollisionWorld::ConvexResultCallback {
    bool nearest;
    std::vector<SweepHitRecord> hits;
    explicit SweepRecorder(bool n) : nearest(n) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Keep(hits, nearest, m_closestHitFraction,
                    {r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                     r.m_hitFraction, r.m_hitPointLocal, n});
    }
};

TEST(WorldQueries, SweptBoxesAndSpheresGetBulletsOwnHits) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Clutter scene(seed);
        for (int k = 0; k < 200; ++k) {
            // The cast shapes the world sweeps: a box with the engine's margin, turned anyhow, or a sphere.
            std::unique_ptr<btConvexShape> cast;
            btQuaternion turn = btQuaternion::getIdentity();
            if (k % 2) {
                btVector3 half(scene.U(0.05f, 1), scene.U(0.05f, 1), scene.U(0.05f, 1));
                auto box = std::make_unique<btBoxShape>(half);
                box->setMargin(std::min(0.04f, 0.25f * std::min({half.x(), half.y(), half.z()})));
                cast = std::move(box);
                turn = scene.Pose(0).getRotation();
            } else {
                cast = std::make_unique<btSphereShape>(scene.U(0.05f, 1));
            }
            const btVector3 from(scene.U(-8, 8), scene.U(-8, 8), scene.U(-8, 8));
            const btVector3 at(scene.U(-4, 4), scene.U(-4, 4), scene.U(-4, 4));
            const btTransform start(turn, from), end(turn, from + (at - from).normalized() * scene.U(1, 25));
            SCOPED_TRACE("seed " + std::to_string(seed) + " sweep " + std::to_string(k));
            for (bool nearest : {true, false}) {
                SweepRecorder theirs(nearest), ours(nearest);
                scene.raw.world.convexSweepTest(cast.get(), start, end, theirs);
                QuerySweep(scene.raw.world, cast.get(), start, end, ours);
                EXPECT_TRUE(ours.hits == theirs.hits);
            }
        }
    }
}

// --- sphere overlaps --------------------------------------------------------------------------

struct OverlapRecord {
    const btCollisionObject* object;
    int child;
    float distance;
    btVector3 point;  // on the other shape
};

// The overlaps the world keeps (distance <= 0), whichever side Bullet puts the probe on.
struct OverlapRecorder : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    std::vector<OverlapRecord> found;
    explicit OverlapRecorder(const btCollisionObject* p) : probe(p) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool first = w0->getCollisionObject() == probe;
        found.push_back({first ? w1->getCollisionObject() : w0->getCollisionObject(), first ? index1 : index0,
                         cp.getDistance(), first ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()});
        return 0;
    }
};

std::vector<OverlapRecord> Overlaps(RawWorld& raw, btVector3 center, float radius, bool bullet) {
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
    OverlapRecorder rec(&probe);
    if (bullet)
        raw.world.contactTest(&probe, rec);
    else
        QuerySphereContacts(raw.world, probe, rec);
    return rec.found;
}

bool SameParts(const std::vector<OverlapRecord>& a, const std::vector<OverlapRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].object != b[i].object || a[i].child != b[i].child) return false;
    return true;
}

TEST(WorldQueries, SpheresOverlapWhatBulletsContactQueryFindsInTheSameOrder) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Clutter scene(seed);
        for (int k = 0; k < 300; ++k) {
            const btVector3 center(scene.U(-7, 7), scene.U(-7, 7), scene.U(-7, 7));
            const float radius = scene.U(0.02f, 2);
            const auto ours = Overlaps(scene.raw, center, radius, false);
            // Spheres that only just touch a shape are left out: at the boundary Bullet's distance
            // query and the closed form may fall either way.
            if (!SameParts(ours, Overlaps(scene.raw, center, radius - 2e-3f, false)) ||
                !SameParts(ours, Overlaps(scene.raw, center, radius + 2e-3f, false)))
                continue;
            const auto theirs = Overlaps(scene.raw, center, radius, true);
            SCOPED_TRACE("seed " + std::to_string(seed) + " sphere " + std::to_string(k));
            ASSERT_EQ(ours.size(), theirs.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                SCOPED_TRACE(scene.raw.Name(theirs[i].object));
                EXPECT_EQ(ours[i].object, theirs[i].object);
                EXPECT_EQ(ours[i].child, theirs[i].child);
                EXPECT_NEAR(ours[i].distance, theirs[i].distance, 2e-3f);
                // Bullet's points of deep overlaps come from its penetration search, good to some millimetres.
                EXPECT_LT(ours[i].point.distance(theirs[i].point), 1e-2f);
            }
        }
    }
}

// One shape at a time: a sphere meets a box as Bullet's contact query sees it, the corners rounded
// by the margin.
TEST(WorldQueries, SphereOverlapEdgeCasesHaveTheirExactAnswers) {
    struct Case {
        const char* name;
        int shape;  // 0 box of half 1 (margin 0.04), 1 sphere of radius 1, 2 capsule of radius 0.5 along y
        btVector3 center;
        float radius;
        bool overlap;
        float distance;
        btVector3 point;
    };
    const float corner = std::sqrt(3.0f) * 0.24f - 0.04f;  // from (1.2, 1.2, 1.2) to the rounded corner
    const Case cases[] = {
        {"touching a face", 0, {1.5f, 0, 0}, 0.501f, true, -0.001f, {1, 0, 0}},
        {"short of a face", 0, {1.5f, 0, 0}, 0.499f, false, 0, {}},
        {"over the corner, not the rounded corner", 0, {1.2f, 1.2f, 1.2f}, corner - 0.01f, false, 0, {}},
        {"over the rounded corner",
         0,
         {1.2f, 1.2f, 1.2f},
         corner + 0.01f,
         true,
         -0.01f,
         btVector3(0.96f, 0.96f, 0.96f) + btVector3(1, 1, 1).normalized() * 0.04f},
        {"centre in the margin", 0, {0.98f, 0, 0}, 0.1f, true, -0.12f, {1, 0, 0}},
        {"centre inside, nearest face up", 0, {0.2f, 0.7f, -0.1f}, 0.1f, true, -0.4f, {0.2f, 1, -0.1f}},
        {"spheres touching", 1, {0, 2.5f, 0}, 1.501f, true, -0.001f, {0, 1, 0}},
        {"spheres apart", 1, {0, 2.5f, 0}, 1.499f, false, 0, {}},
        {"capsule side", 2, {1, 0.3f, 0}, 0.6f, true, -0.1f, {0.5f, 0.3f, 0}},
        {"capsule cap", 2, {0, 2, 0}, 1.4f, true, -0.4f, {0, 1, 0}},
        {"capsule beside a cap", 2, {0.6f, 1.3f, 0}, 0.4f, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawWorld raw;
        btCollisionShape* shape = c.shape == 0
                                      ? static_cast<btCollisionShape*>(raw.Shape<btBoxShape>(btVector3(1, 1, 1)))
                                  : c.shape == 1 ? static_cast<btCollisionShape*>(raw.Shape<btSphereShape>(1))
                                                 : static_cast<btCollisionShape*>(raw.Shape<btCapsuleShape>(0.5f, 1));
        raw.Add(shape, btTransform::getIdentity());
        raw.world.updateAabbs();
        const auto ours = Overlaps(raw, c.center, c.radius, false);
        const auto theirs = Overlaps(raw, c.center, c.radius, true);
        ASSERT_EQ(ours.size(), c.overlap ? 1u : 0u);
        ASSERT_EQ(theirs.size(), ours.size());
        if (!c.overlap) continue;
        EXPECT_NEAR(ours[0].distance, c.distance, 1e-5f);
        EXPECT_LT(ours[0].point.distance(c.point), 1e-5f);
        EXPECT_NEAR(theirs[0].distance, c.distance, 1e-3f);
    }
}

}  // namespace
