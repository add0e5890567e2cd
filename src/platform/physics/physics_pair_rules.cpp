#include <algorithm>
#include <span>

#include "platform/physics/physics_world_impl.h"

namespace Quillway::Platform {

PhysicsWorld::Impl::EntityInfo PhysicsWorld::Impl::InfoOf(const btCollisionObject* o) {
    EntityInfo e;
    if (o->getUserIndex() == kColliderSlot) {
        auto* c = static_cast<ColliderSlot*>(o->getUserPointer());
        e = {c->layer, c->body, c, c->trigger, true};
    } else if (o->getUserIndex() == kBodySlot) {
        auto* b = static_cast<BodySlot*>(o->getUserPointer());
        e = {b->layer, b, nullptr, false, true};
    }
    return e;
}

bool PhysicsWorld::Impl::IsIgnored(uint64_t a, uint64_t b) const {
    return !ignored.empty() && std::binary_search(ignored.begin(), ignored.end(), KeyOf(a, b));
}

// True when the set of ignored pairs changed.
bool PhysicsWorld::Impl::SetIgnored(const PairKey& key, bool ignore) {
    auto it = std::lower_bound(ignored.begin(), ignored.end(), key);
    const bool present = it != ignored.end() && *it == key;
    if (ignore == present) return false;
    if (ignore)
        ignored.insert(it, key);
    else
        ignored.erase(it);
    return true;
}

bool PhysicsWorld::Impl::AllIgnored(const EntityInfo& a, const EntityInfo& b) const {
    // Called by the broadphase for every new pair: no copies of the lists.
    auto list = [](const EntityInfo& e) {
        if (e.collider) return std::span<ColliderSlot* const>(&e.collider, 1);
        if (e.body) return std::span<ColliderSlot* const>(e.body->solids);
        return std::span<ColliderSlot* const>();
    };
    auto la = list(a), lb = list(b);
    if (la.empty() || lb.empty()) return false;
    for (auto* x : la)
        for (auto* y : lb)
            if (!IsIgnored(x->id, y->id)) return false;
    return true;
}

bool PhysicsWorld::Impl::ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    EntityInfo a = InfoOf(o0), b = InfoOf(o1);
    if (!a.known || !b.known) return true;
    if (a.body && a.body == b.body) return false;
    if ((!a.collider && a.body->solids.empty()) || (!b.collider && b.body->solids.empty())) return false;
    if (!a.body && !b.body && !a.trigger && !b.trigger) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    if (!ignored.empty() && AllIgnored(a, b)) return false;
    return true;
}

// The collider behind a collision object and a Bullet shape part / index: a stand-alone
// collider, or a child of a body's compound (part -1 and the child index; a triangle mesh
// child reports its own part and triangle instead).
ColliderSlot* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int part, int index) {
    if (o->getUserIndex() == kColliderSlot) return static_cast<ColliderSlot*>(o->getUserPointer());
    if (o->getUserIndex() != kBodySlot) return nullptr;
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    if (part == -1 && index >= 0 && index < static_cast<int>(b->solids.size()))
        return b->solids[static_cast<size_t>(index)];
    for (auto* s : b->solids)
        if (s->shape.shape && s->shape.shape->isConcave()) return s;
    return b->solids.front();
}

btCollisionObject* PhysicsWorld::Impl::ObjectOf(ColliderSlot& c) {
    if (c.object) return c.object.get();
    if (c.body && c.body->inWorld) return c.body->rb.get();
    return nullptr;
}

void PhysicsWorld::Impl::RefreshProxy(btCollisionObject* o) {
    if (o && o->getBroadphaseHandle()) world.refreshBroadphaseProxy(o);
}

}  // namespace Quillway::Platform
