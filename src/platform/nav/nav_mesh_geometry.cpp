/*
 * Appends shapes to one shared vertex and index list as plain triangles. A method that adds
 * vertices notes the count beforehand and shifts its own indices by it, so shapes already in the
 * list stay valid and no vertices are shared between shapes. Round shapes become flat-sided ones.
 */
#include "platform/nav/nav_mesh_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"

namespace Quillway::Platform {

void NavMeshGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Only min.y is used; max.y is ignored. The rectangle is split along the diagonal from the min
// corner to the max corner.
void NavMeshGeometry::AddQuad(Vec3 min, Vec3 max) {
    int base = static_cast<int>(vertices.size());
    float y = min.y;
    vertices.insert(vertices.end(), {{min.x, y, min.z}, {min.x, y, max.z}, {max.x, y, max.z}, {max.x, y, min.z}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavMeshGeometry::AddBox(Vec3 center, Vec3 h, Quat rotation) {
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // For example i = 5 is binary 101, which gives +x, -y, +z.
        Vec3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        vertices.push_back(center + rotation * corner);
    }
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z.
    static const int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    // A face lists its corners in order around the rim, so 0, 1, 2 and 0, 2, 3 cover it. The first
    // row is the -x face: none of 0, 4, 6 and 2 has bit 0 set.
    for (const auto& f : kFaces)
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
}

void NavMeshGeometry::AddCapsule(Vec3 capA, Vec3 capB, float radius, int segments) {
    // Two sides would enclose nothing and make the cosine below zero, which is then divided by.
    if (segments < 3) segments = 3;
    Vec3 axis = (capB - capA).Normalized();
    if (axis.SqrLength() == 0) axis = Vec3::Up();
    // Two directions across the axis.
    Vec3 side =
        std::fabs(axis.y) < 0.9f ? Cross(axis, Vec3::Up()).Normalized() : Cross(axis, Vec3::Right()).Normalized();
    // Up serves as the reference unless the axis is nearly vertical, where that cross product
    // would almost vanish. side and other end up at right angles to the axis and each other, so
    // cosine and sine trace a ring.
    Vec3 other = Cross(axis, side);
    // Rings from the pole under capA to the pole over capB; the flats of a polygon with
    // `segments` sides sit inside its circle, so the rings are widened to enclose it.
    const int half = std::max(2, segments / 4);
    // For 12 segments this is 1 / cos(15 degrees), about 1.035.
    const float widen = 1.0f / std::cos(Mathf::kPi / static_cast<float>(segments));
    int base = static_cast<int>(vertices.size());
    int rings = 0;
    for (int cap = 0; cap < 2; ++cap)
        for (int k = 0; k <= half; ++k, ++rings) {
            // Latitude runs from -90 to 0 degrees on the first cap and from 0 to 90 on the second.
            // With 12 segments half is 3, so the steps are 30 degrees and there are 8 rings of 12
            // vertices.
            float lat = (cap == 0 ? -1.0f + static_cast<float>(k) / static_cast<float>(half)
                                  : static_cast<float>(k) / static_cast<float>(half)) *
                        Mathf::kPi * 0.5f;
            Vec3 center = (cap == 0 ? capA : capB) + axis * (std::sin(lat) * radius * widen);
            float ringRadius = std::cos(lat) * radius * widen;
            for (int s = 0; s < segments; ++s) {
                float a = 2.0f * Mathf::kPi * static_cast<float>(s) / static_cast<float>(segments);
                vertices.push_back(center + side * (std::cos(a) * ringRadius) + other * (std::sin(a) * ringRadius));
            }
        }
    // Joins each ring to the next. The strip between the two equator rings forms the straight
    // side, and the modulo links the last segment back to the first.
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = base + r * segments + s, b = base + r * segments + (s + 1) % segments;
            int c = a + segments, d = b + segments;
            indices.insert(indices.end(), {a, c, d, a, d, b});
        }
}

void NavMeshGeometry::AddMesh(const std::vector<Vec3>& localVertices, const std::vector<int>& localIndices,
                              Vec3 position, Quat rotation, Vec3 scale) {
    int base = static_cast<int>(vertices.size());
    for (Vec3 v : localVertices) vertices.push_back(position + rotation * Scale(v, scale));
    int n = static_cast<int>(localVertices.size());
    // An incomplete group of indices at the end is ignored.
    for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
        int a = localIndices[i], b = localIndices[i + 1], c = localIndices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a bad index drops its triangle
        indices.insert(indices.end(), {base + a, base + b, base + c});
    }
}

// other must be a different object, because its lists are read while this one's grow.
void NavMeshGeometry::Append(const NavMeshGeometry& other) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int i : other.indices) indices.push_back(base + i);
}

}  // namespace Quillway::Platform
