#pragma once
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Collider;
class RigidBody;
class SceneObject;

// The result of a ray or shape cast. The pointers are valid until the end of the frame in which
// the cast ran (destroyed objects are removed at the end of a frame); keep a Ref to hold longer.
struct RayHit {
    Vec3 point;                     // where the ray or the swept shape met the collider
    Vec3 normal;                    // surface normal at the point, unit length
    float distance = 0;             // along the cast direction; 0 for shapes overlapping at the start
    Collider* collider = nullptr;   // the hit collider
    SceneObject* object = nullptr;  // the hit collider's own scene object
    RigidBody* body = nullptr;      // the body the collider belongs to, or nullptr for a static collider
};

}  // namespace Quillway::Platform
