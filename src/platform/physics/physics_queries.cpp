#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/scene.h"
#include "platform/physics/physics_world_impl.h"

namespace Quillway::Platform {

namespace {

// Longest cast Bullet is asked for; longer (or infinite) casts end where the world's bounds end.
constexpr float kMaxCast = 1e5f;

// The collider a cast hit: the part of a compound or the triangle of a mesh, when Bullet says.
ColliderSlot* HitSlot(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
    return PhysicsWorld::Impl::Resolve(o, info ? info->m_shapePart : -1, info ? info->m_triangleIndex : -1);
}

}  // namespace

bool PhysicsWorld::Impl::HitTriggers(QueryTriggers q) const {
    return q == QueryTriggers::Collide || (q == QueryTriggers::Global && queriesHitTriggers);
}

bool PhysicsWorld::Impl::Accept(const ColliderSlot& c, LayerBits mask, bool triggers) {
    return mask.Contains(c.layer) && (triggers || !c.trigger) && !Gone(c);
}

// Whether any collider of a proxy's object could pass the query's filter.
bool PhysicsWorld::Impl::ProxyMayPass(const btBroadphaseProxy* proxy, LayerBits mask, bool triggers) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kColliderSlot)
        return Accept(*static_cast<const ColliderSlot*>(o->getUserPointer()), mask, triggers);
    if (o->getUserIndex() != kBodySlot) return false;
    for (auto* s : static_cast<const BodySlot*>(o->getUserPointer())->solids)
        if (Accept(*s, mask, triggers)) return true;
    return false;
}

RayHit PhysicsWorld::Impl::MakeHit(const ColliderSlot& c, Vec3 point, Vec3 normal, float distance) {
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
float PhysicsWorld::Impl::CastLength(Vec3 origin, float maxDistance) {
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

struct PhysicsWorld::Impl::ClosestRay : btCollisionWorld::RayResultCallback {
    LayerBits mask;
    bool triggers;
    btVector3 from, to;
    ColliderSlot* best = nullptr;
    btVector3 normal;
    ClosestRay(LayerBits m, bool t, btVector3 f, btVector3 e) : mask(m), triggers(t), from(f), to(e) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderSlot* c = HitSlot(r.m_collisionObject, r.m_localShapeInfo);
        if (!c || !Accept(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

struct PhysicsWorld::Impl::ClosestConvex : btCollisionWorld::ConvexResultCallback {
    LayerBits mask;
    bool triggers;
    ColliderSlot* best = nullptr;
    btVector3 point, normal;
    ClosestConvex(LayerBits m, bool t) : mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderSlot* c = HitSlot(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!c || !Accept(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        point = r.m_hitPointLocal;  // world space for convex casts
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

struct PhysicsWorld::Impl::AllConvex : btCollisionWorld::ConvexResultCallback {
    LayerBits mask;
    bool triggers;
    std::vector<std::pair<ColliderSlot*, btCollisionWorld::LocalConvexResult>> hits;
    std::vector<std::pair<btVector3, btVector3>> frames;  // point and world normal per hit
    AllConvex(LayerBits m, bool t) : mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderSlot* c = HitSlot(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!c || !Accept(*c, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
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

struct PhysicsWorld::Impl::Overlaps : btCollisionWorld::ContactResultCallback {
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

std::vector<std::pair<ColliderSlot*, btVector3>> PhysicsWorld::Impl::SphereOverlaps(Vec3 center, float radius,
                                                                                    LayerBits mask, bool triggers) {
    btSphereShape sphere(Extent(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Quat::Identity()));
    Overlaps cb(&probe, mask, triggers);
    world.contactTest(&probe, cb);
    return cb.found;
}

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RayHit& out,
                                 QueryTriggers triggers) {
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

bool PhysicsWorld::Impl::BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                                 LayerBits mask, RayHit& out, QueryTriggers triggers) {
    Flush();
    Vec3 d = direction.Normalized();
    if (!Finite(center) || !Finite(d) || !Finite(orientation) || d.SqrLength() == 0 || !(maxDistance > 0)) return false;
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

std::vector<RayHit> PhysicsWorld::Impl::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                      LayerBits mask, QueryTriggers triggers) {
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
        if (std::any_of(out.begin(), out.end(), [c](const RayHit& h) { return h.collider == c->collider; })) continue;
        swept.push_back(MakeHit(*c, FromBt(cb.frames[i].first), FromBt(cb.frames[i].second),
                                cb.hits[i].second.m_hitFraction * length));
    }
    std::stable_sort(swept.begin(), swept.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    out.insert(out.end(), swept.begin(), swept.end());
    return out;
}

std::vector<Collider*> PhysicsWorld::Impl::OverlapSphere(Vec3 center, float radius, LayerBits mask,
                                                         QueryTriggers triggers) {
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

}  // namespace Quillway::Platform
