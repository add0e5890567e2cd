#include <algorithm>
#include <bit>
#include <utility>

#include "platform/core/scene.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world_impl.h"

namespace Quillway::Platform {

// The keys' order spelled out: the pair's own comparison goes through a three-way result.
bool PhysicsWorld::Impl::KeyLess(const PairKey& x, const PairKey& y) {
    return x.first != y.first ? x.first < y.first : x.second < y.second;
}

// Calls `f` with each pair of `list` whose key `other` lacks; both sorted and unique, so one
// walk along the two.
template <class F>
void PhysicsWorld::Impl::ForEachMissing(const PairList& list, const PairList& other, F&& f) {
    auto o = other.begin();
    for (const Keyed& k : list) {
        while (o != other.end() && KeyLess(o->key, k.key)) ++o;
        if (o == other.end() || o->key != k.key) f(k.pair);
    }
}

void PhysicsWorld::Impl::SortUnique(PairList& list) {
    std::sort(list.begin(), list.end(),
              [](const Keyed& x, const Keyed& y) { return x.key != y.key ? KeyLess(x.key, y.key) : x.seq < y.seq; });
    list.erase(std::unique(list.begin(), list.end(), [](const Keyed& x, const Keyed& y) { return x.key == y.key; }),
               list.end());
}

void PhysicsWorld::Impl::CollectReports() {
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

SceneObject* PhysicsWorld::Impl::PartyObject(const ColliderSlot& c) {
    return c.body ? &c.body->body->Object() : &c.collider->Object();
}

void PhysicsWorld::Impl::AddSide(Delivery::Kind kind, const ColliderSlot& self, const ColliderSlot& other, Vec3 point,
                                 Vec3 normal) {
    Delivery d{kind,  nullptr, other.collider, other.body ? other.body->body : nullptr, PartyObject(other),
               point, normal};
    d.target = &self.collider->Object();
    deliveries.push_back(d);
    if (self.body && &self.body->body->Object() != &self.collider->Object()) {
        d.target = &self.body->body->Object();
        deliveries.push_back(d);
    }
}

void PhysicsWorld::Impl::AddDeliveries(Delivery::Kind kind, const Pair& p) {
    AddSide(kind, *p.a, *p.b, p.point, p.normal);
    AddSide(kind, *p.b, *p.a, p.point, -p.normal);
}

void PhysicsWorld::Impl::Dispatch() {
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

}  // namespace Quillway::Platform
