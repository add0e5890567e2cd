#pragma once
#include "platform/nav/nav_mesh_geometry.h"

namespace Quillway::Platform {

class Collider;

// The world-space triangles of a physics collider, for navigation-mesh builds: boxes and meshes
// exactly, spheres and capsules as polyhedra that enclose them. Main thread (reads transforms).
class ColliderNavGeometry {
public:
    // False (and nothing added) when the collider has no usable shape.
    static bool Append(const Collider& collider, NavMeshGeometry& out);
};

}  // namespace Quillway::Platform
