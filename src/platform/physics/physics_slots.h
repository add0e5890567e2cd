#pragma once
// The world's bookkeeping per collider and per body. Internal to the physics folder: only the
// physics sources include Bullet.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/trigger_ghosts.h"

namespace Quillway::Platform {

struct BodySlot;

// Tags in btCollisionObject::getUserIndex() that tell what the user pointer is.
enum SlotKind : int { kColliderSlot = 1, kBodySlot = 2 };

struct ColliderSlot {
    Collider* collider = nullptr;
    uint64_t id = 0;           // registration order; keys pairs deterministically
    BodySlot* body = nullptr;  // owner as built
    BuiltShape shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers (ghosts) stand alone
    std::vector<TriggerCandidate> candidates;   // a trigger's, as of the last step
    int childIndex = -1;                        // in the body's compound shape
    unsigned version = 0;                       // transform version at the last sync
    unsigned lineage = 0;                       // transform lineage version when the owner was last looked up
    uint64_t key = 0;                           // shape parameters at the last build
    Vec3 scale{1, 1, 1};
    int layer = 0;
    bool built = false;
    bool dirty = true;
    bool trigger = false;
    bool moved = false;  // by the sync of the current step, not yet woken around
};

struct BodySlot {
    RigidBody* body = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // a body without solid colliders
    std::vector<ColliderSlot*> solids;           // compound children in order
    bool inWorld = false;
    bool rebuild = true;
    bool kinematic = false;
    unsigned version = 0;
    uint64_t key = 0;
    int layer = 0;
    // The poses of its last two samples and the game time each stands for, drawn between
    // (physics_drawn_poses.cpp); `blends` is false after a teleport, which is drawn as it is.
    struct Sample {
        double time = 0;
        Vec3 position{};
        Quat rotation{};
    };
    Sample from, to;
    bool blends = false;
    bool driven = false;     // its last sample came from a move request
    bool requested = false;  // by the running step's sync
    bool firstStep = false;  // the running step is the frame's first
    long long sampledFrame = -1;
};

// A usable shape size: non-finite, tiny or huge values are brought into range.
inline float Extent(float v, float least = 1e-3f) {
    if (!std::isfinite(v)) return least;
    v = std::fabs(v);
    return v < least ? least : (v > 1e5f ? 1e5f : v);
}
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()).Normalized(); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// Mixes values into a key that changes when any of them does.
struct KeyMixer {
    uint64_t h = 1469598103934665603ull;
    KeyMixer& Add(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return *this;
    }
    KeyMixer& Add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return Add(static_cast<uint64_t>(bits));
    }
    KeyMixer& Add(Vec3 v) { return Add(v.x).Add(v.y).Add(v.z); }
    KeyMixer& Add(bool b) { return Add(static_cast<uint64_t>(b ? 1 : 2)); }
    KeyMixer& Add(int i) { return Add(static_cast<uint64_t>(static_cast<uint32_t>(i))); }
};

// The owners found for transforms during one pass over the colliders, so that the colliders of
// a deep chain look up the links above them once in all, not once each. An open-addressing
// table kept across passes: a pass allocates nothing once the table has grown to the scene.
class OwnerMemo {
public:
    void NewPass() {
        used_ = 0;
        if (++pass_ != 0) return;
        for (Entry& e : table_) e.pass = 0;
        pass_ = 1;
    }
    // Whether t has an owner remembered in this pass (possibly none: into is then nullptr).
    bool Find(const void* t, BodySlot*& into) const {
        if (table_.empty()) return false;
        for (size_t i = Home(t);; i = (i + 1) & (table_.size() - 1)) {
            const Entry& e = table_[i];
            if (e.pass != pass_) return false;
            if (e.key == t) {
                into = e.owner;
                return true;
            }
        }
    }
    void Put(const void* t, BodySlot* owner) {
        if ((used_ + 1) * 2 > table_.size()) Grow();
        for (size_t i = Home(t);; i = (i + 1) & (table_.size() - 1)) {
            Entry& e = table_[i];
            if (e.pass == pass_ && e.key != t) continue;
            if (e.pass != pass_) ++used_;
            e = {t, owner, pass_};
            return;
        }
    }

private:
    struct Entry {
        const void* key = nullptr;
        BodySlot* owner = nullptr;
        unsigned pass = 0;
    };
    size_t Home(const void* t) const {
        uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t)) * 0x9e3779b97f4a7c15ull;
        return static_cast<size_t>(h >> 32) & (table_.size() - 1);
    }
    void Grow() {
        std::vector<Entry> old;
        old.swap(table_);
        table_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
        used_ = 0;
        for (const Entry& e : old)
            if (e.pass == pass_) Put(e.key, e.owner);
    }
    std::vector<Entry> table_;  // a power of two in size
    size_t used_ = 0;
    unsigned pass_ = 1;
};

}  // namespace Quillway::Platform
