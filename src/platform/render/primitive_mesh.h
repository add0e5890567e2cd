#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/render/mesh_renderer.h"

namespace Quillway::Platform {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// The triangles of a primitive shape filling the unit box [-0.5, 0.5]^3 (flat ones: the unit
// square), low-poly with flat-shaded edges and smooth round sides. Built once per kind.
struct PrimitiveMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    static const PrimitiveMesh& Of(PrimitiveKind kind);
    // Capsules keep round ends: one mesh per height / width ratio (in steps of 0.1).
    static const PrimitiveMesh& CapsuleOf(float heightOverWidth);
    static PrimitiveMesh Build(PrimitiveKind kind);
};

}  // namespace Quillway::Platform
