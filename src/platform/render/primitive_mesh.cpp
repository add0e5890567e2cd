#include "platform/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/math/mathf.h"

namespace Quillway::Platform {

namespace {

constexpr int kRound = 16;  // segments around round shapes

struct Builder {
    PrimitiveMesh mesh;
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        mesh.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    // A flat quad a-b-c-d (counter-clockwise seen from the side the normal points to).
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        uint32_t i = Add(a, n, {0, 1}), j = Add(b, n, {1, 1}), k = Add(c, n, {1, 0}), l = Add(d, n, {0, 0});
        Tri(i, j, k);
        Tri(i, k, l);
    }
    void FlatTri(Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = Cross(b - a, c - a).Normalized();
        Tri(Add(a, n, {0, 1}), Add(b, n, {1, 1}), Add(c, n, {0.5f, 0}));
    }
};

void Box(Builder& b) {
    const float h = 0.5f;
    b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
    b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    b.Quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    b.Quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    b.Quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
}

Vec3 Around(float angle, float radius, float y) { return {std::cos(angle) * radius, y, std::sin(angle) * radius}; }

// A ring-based solid of revolution: profile points (radius, y) from bottom to top.
void Lathe(Builder& b, const std::vector<Vec2>& profile, bool capBottom, bool capTop) {
    const float step = 2 * Mathf::kPi / kRound;
    for (size_t p = 0; p + 1 < profile.size(); ++p) {
        Vec2 lo = profile[p], hi = profile[p + 1];
        // Normal of the profile segment, turned outward.
        Vec2 d = hi - lo;
        Vec2 n2 = Vec2{d.y, -d.x};
        float len = n2.Length();
        n2 = len > 0 ? n2 / len : Vec2{1, 0};
        for (int s = 0; s < kRound; ++s) {
            float a0 = step * static_cast<float>(s), a1 = step * static_cast<float>(s + 1);
            Vec3 n0 = Around(a0, n2.x, n2.y), n1 = Around(a1, n2.x, n2.y);
            float u0 = static_cast<float>(s) / kRound, u1 = static_cast<float>(s + 1) / kRound;
            float v0 = 1 - static_cast<float>(p) / static_cast<float>(profile.size() - 1);
            float v1 = 1 - static_cast<float>(p + 1) / static_cast<float>(profile.size() - 1);
            uint32_t i = b.Add(Around(a0, lo.x, lo.y), n0, {u0, v0});
            uint32_t j = b.Add(Around(a1, lo.x, lo.y), n1, {u1, v0});
            uint32_t k = b.Add(Around(a1, hi.x, hi.y), n1, {u1, v1});
            uint32_t l = b.Add(Around(a0, hi.x, hi.y), n0, {u0, v1});
            b.Tri(i, k, j);
            b.Tri(i, l, k);
        }
    }
    auto cap = [&](Vec2 ring, float ny) {
        if (ring.x <= 0) return;
        uint32_t c = b.Add({0, ring.y, 0}, {0, ny, 0}, {0.5f, 0.5f});
        for (int s = 0; s < kRound; ++s) {
            float a0 = step * static_cast<float>(s), a1 = step * static_cast<float>(s + 1);
            uint32_t i =
                b.Add(Around(a0, ring.x, ring.y), {0, ny, 0}, {0.5f + std::cos(a0) * 0.5f, 0.5f + std::sin(a0) * 0.5f});
            uint32_t j =
                b.Add(Around(a1, ring.x, ring.y), {0, ny, 0}, {0.5f + std::cos(a1) * 0.5f, 0.5f + std::sin(a1) * 0.5f});
            if (ny > 0)
                b.Tri(c, j, i);
            else
                b.Tri(c, i, j);
        }
    };
    if (capBottom) cap(profile.front(), -1);
    if (capTop) cap(profile.back(), 1);
}

// A smooth ellipsoid of radii (rxz, ry, rxz); with yLow < yHigh its lower half sits at yLow and
// its upper half at yHigh (the ends of a capsule).
void Sphere(Builder& b, float rxz, float ry, float yLow, float yHigh, int rings) {
    const float step = 2 * Mathf::kPi / kRound;
    // Rows bottom to top; the equator is doubled so that a capsule gets its straight part.
    std::vector<std::pair<float, float>> rows;  // (latitude, y offset)
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::kPi * static_cast<float>(r) / static_cast<float>(rings) - Mathf::kPi / 2;
        if (r * 2 == rings) {
            rows.push_back({phi, yLow});
            if (yHigh != yLow) rows.push_back({phi, yHigh});
        } else {
            rows.push_back({phi, r * 2 < rings ? yLow : yHigh});
        }
    }
    uint32_t first = static_cast<uint32_t>(b.mesh.vertices.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        float ny = std::sin(rows[r].first), rad = std::cos(rows[r].first);
        for (int s = 0; s <= kRound; ++s) {
            Vec3 u = Around(step * static_cast<float>(s), rad, ny);
            Vec3 p{u.x * rxz, u.y * ry + rows[r].second, u.z * rxz};
            Vec3 n = Vec3{u.x / rxz, u.y / ry, u.z / rxz}.Normalized();
            b.Add(p, n,
                  {static_cast<float>(s) / kRound, 1 - static_cast<float>(r) / static_cast<float>(rows.size() - 1)});
        }
    }
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int s = 0; s < kRound; ++s) {
            uint32_t i = first + static_cast<uint32_t>(r * (kRound + 1) + s);
            uint32_t j = i + 1, k = i + kRound + 2, l = i + kRound + 1;
            b.Tri(i, k, j);
            b.Tri(i, l, k);
        }
}

// A capsule along y filling the unit box, built for the box's height / width so that its ends
// stay round once scaled to that size.
void Capsule(Builder& b, float heightOverWidth) {
    float ratio = std::max(1.0f, heightOverWidth);
    float ry = 0.5f / ratio;  // the caps' height in unit-box y
    // Odd ring count would put a ring on the equator; even keeps the halves apart.
    Sphere(b, 0.5f, ry, -0.5f + ry, 0.5f - ry, 10);
}

void Wedge(Builder& b) {
    const float h = 0.5f;
    Vec3 bl{-h, -h, -h}, br{h, -h, -h}, tl{-h, h, -h}, tr{h, h, -h}, fl{-h, -h, h}, fr{h, -h, h};
    b.Quad(bl, br, tr, tl, {0, 0, -1});                            // back, full height
    b.Quad(fr, fl, bl, br, {0, -1, 0});                            // bottom
    b.Quad(tl, tr, fr, fl, Cross(tr - tl, fl - tl).Normalized());  // slope
    b.FlatTri(fl, tl, bl);                                         // left side
    b.FlatTri(br, tr, fr);                                         // right side
}

}  // namespace

PrimitiveMesh PrimitiveMesh::Build(PrimitiveKind kind) {
    Builder b;
    switch (kind) {
        case PrimitiveKind::Box: Box(b); break;
        case PrimitiveKind::Sphere: Sphere(b, 0.5f, 0.5f, 0, 0, 10); break;
        case PrimitiveKind::Capsule: Capsule(b, 2); break;
        case PrimitiveKind::Cylinder: Lathe(b, {{0.5f, -0.5f}, {0.5f, 0.5f}}, true, true); break;
        case PrimitiveKind::Cone: Lathe(b, {{0.5f, -0.5f}, {0.0f, 0.5f}}, true, false); break;
        case PrimitiveKind::Plane:
            b.Quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
            break;
        case PrimitiveKind::Quad:
            b.Quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
            break;
        case PrimitiveKind::Wedge: Wedge(b); break;
        default: Box(b); break;  // unknown kinds from content draw as boxes
    }
    return std::move(b.mesh);
}

const PrimitiveMesh& PrimitiveMesh::CapsuleOf(float heightOverWidth) {
    static std::map<int, PrimitiveMesh> cache;
    int key = static_cast<int>(std::lround(std::clamp(heightOverWidth, 1.0f, 20.0f) * 10));
    auto it = cache.find(key);
    if (it == cache.end()) {
        Builder b;
        Capsule(b, static_cast<float>(key) / 10);
        it = cache.emplace(key, std::move(b.mesh)).first;
    }
    return it->second;
}

const PrimitiveMesh& PrimitiveMesh::Of(PrimitiveKind kind) {
    static std::map<PrimitiveKind, PrimitiveMesh> cache;
    auto it = cache.find(kind);
    if (it == cache.end()) it = cache.emplace(kind, Build(kind)).first;
    return it->second;
}

}  // namespace Quillway::Platform
