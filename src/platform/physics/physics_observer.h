#pragma once
#include <cstdint>

#include "platform/math/layer_bits.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Collider;

// One query as the world hands it to Bullet: the cast's ends after the world's own length rule
// (`to` equals `from` for an overlap), the box and sphere sizes as built, the layer mask with layer
// 2 cleared, and whether triggers may be hit.
struct PhysicsQuery {
    enum class Kind : uint8_t { Ray, Box, SphereAll, OverlapSphere };
    Kind kind = Kind::Ray;
    bool hitTriggers = false;
    LayerBits mask{};
    Vec3 from{}, to{};
    Quat orientation = Quat::Identity();
    Vec3 halfExtents{};  // a box's
    float margin = 0;    // a box's
    float radius = 0;    // a sphere's
};

// Watches a world's steps and queries (a benchmark records them to replay a level's physics on a
// bare Bullet world). BeforeStep comes after the world has synced its bodies and colliders, right
// before Bullet steps. At most one observer per world; without one each hook is one branch.
class PhysicsObserver {
public:
    virtual ~PhysicsObserver() = default;
    virtual void BeforeStep(float dt) = 0;
    virtual void OnQuery(const PhysicsQuery& query) = 0;
    // IgnoreCollision changed the pair's rule.
    virtual void OnIgnore(const Collider& a, const Collider& b, bool ignore) = 0;
};

}  // namespace Quillway::Platform
