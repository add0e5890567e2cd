#pragma once
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

// A triangle soup in world space, the input of a navigation-mesh build. Triangles may face
// either way: the builder judges walkability from the slope alone, so authored meshes need no
// particular winding.
class NavMeshGeometry {
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle

    bool Empty() const { return indices.empty(); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
    // A flat rectangle at height y over [min.x, max.x] x [min.z, max.z].
    void AddQuad(Vec3 min, Vec3 max);
    // A closed box: centre and half extents in its own frame, then rotated and placed.
    void AddBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat::Identity());
    // A capsule between the centres of its two caps (a sphere when they coincide), as a closed
    // polyhedron that encloses the round shape's outline to within a few percent.
    void AddCapsule(Vec3 capA, Vec3 capB, float radius, int segments = 12);
    // Local vertices and indices mapped by a placement (scale, then rotation, then position).
    void AddMesh(const std::vector<Vec3>& localVertices, const std::vector<int>& localIndices, Vec3 position,
                 Quat rotation, Vec3 scale);
    void Append(const NavMeshGeometry& other);
};

// What one build reads: the ground agents walk on, and what they must keep away from. An
// obstacle makes every floor cell it overlaps (from just below the floor up to the agent's
// height) unwalkable, wherever it sits; so water planes and blocking objects both carve holes.
struct NavMeshInput {
    NavMeshGeometry walkable;
    NavMeshGeometry obstacles;
};

}  // namespace Quillway::Platform
