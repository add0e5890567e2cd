#pragma once
#include <string>
#include <vector>

#include "platform/physics/collider.h"

namespace Quillway::Platform {

// A triangle mesh in the object's local space: authored `vertices` with `indices` (three per
// triangle), or a `primitive` ("Cube" 1x1x1, "Plane" 10x10 in x-z facing up, "Quad" 1x1 in x-y
// facing -z) when no vertices are given. A triangle mesh is hollow and suits static and kinematic
// colliders; `convex` (or a dynamic body) uses the convex hull of the vertices instead.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::string primitive;
    bool convex = false;

    // Replaces the mesh (for meshes built in code) and rebuilds the shape.
    void SetMesh(std::vector<Vec3> v, std::vector<int> i);
    // The triangles in use: the authored ones or the primitive's. False when there are none
    // (an unknown primitive, indices that are not triangles of the vertices, non-finite vertices).
    bool Triangles(std::vector<Vec3>& v, std::vector<int>& i) const;
    BuiltShape BuildShape(Vec3 scale, bool onDynamicBody) const override;
    uint64_t ShapeKey() const override;

    static void Describe(TypeBuilder<MeshCollider>& t);
};

}  // namespace Quillway::Platform
