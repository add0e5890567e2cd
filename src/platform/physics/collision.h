#pragma once
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Collider;
class RigidBody;
class SceneObject;

// What Behaviour::OnContactBegin receives: the other side of a contact that has just begun.
// The pointers are valid during the call; keep a Ref to hold on to them.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    RigidBody* body = nullptr;     // the other collider's body, or nullptr when it is static
    // The other party's scene object: the object of its body, or of its collider when it has none.
    SceneObject* object = nullptr;
    Vec3 point;   // a contact point in world space (the deepest one)
    Vec3 normal;  // unit normal at the point, pointing from the other collider toward this side
};

}  // namespace Quillway::Platform
