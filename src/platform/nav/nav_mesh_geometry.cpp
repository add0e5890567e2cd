#include "platform/nav/nav_mesh_geometry.h"

namespace Quillway::Platform {

void NavMeshGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavMeshGeometry::AddQuad(Vec3 min, Vec3 max) {
    int base = static_cast<int>(vertices.size());
    float y = min.y;
    vertices.insert(vertices.end(), {{min.x, y, min.z}, {min.x, y, max.z}, {max.x, y, max.z}, {max.x, y, min.z}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavMeshGeometry::AddBox(Vec3 center, Vec3 h, Quat rotation) {
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        vertices.push_back(center + rotation * corner);
    }
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z.
    static const int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : kFaces)
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
}

void NavMeshGeometry::AddMesh(const std::vector<Vec3>& localVertices, const std::vector<int>& localIndices,
                              Vec3 position, Quat rotation, Vec3 scale) {
    int base = static_cast<int>(vertices.size());
    for (Vec3 v : localVertices) vertices.push_back(position + rotation * Scale(v, scale));
    int n = static_cast<int>(localVertices.size());
    for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
        int a = localIndices[i], b = localIndices[i + 1], c = localIndices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a bad index drops its triangle
        indices.insert(indices.end(), {base + a, base + b, base + c});
    }
}

void NavMeshGeometry::Append(const NavMeshGeometry& other) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int i : other.indices) indices.push_back(base + i);
}

}  // namespace Quillway::Platform
