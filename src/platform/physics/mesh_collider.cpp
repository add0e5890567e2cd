/*
 * Supplies triangles, either authored or from a named primitive, and builds a Bullet shape from
 * them. BuildShape first has Triangles fetch and check the data, then makes a convex hull or a
 * hollow triangle mesh with the scale baked into the points. Data that fails the check gives a
 * warning and an empty shape.
 */
#include "platform/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/physics/physics_slots.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(MeshCollider, "Platform.MeshCollider");

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Base<Collider>().Field("vertices", &MeshCollider::vertices).Field("indices", &MeshCollider::indices);
    t.Field("primitive", &MeshCollider::primitive).Field("convex", &MeshCollider::convex);
}

void MeshCollider::SetMesh(std::vector<Vec3> v, std::vector<int> i) {
    vertices = std::move(v);
    indices = std::move(i);
    Refresh();
}

namespace {

// An unknown name leaves both lists empty, which Triangles then reports as false.
void Primitive(const std::string& name, std::vector<Vec3>& v, std::vector<int>& i) {
    v.clear();
    i.clear();
    if (name == "Cube") {
        // Bits 0, 1 and 2 of k pick the sign of x, y and z: corner 5 is (0.5, -0.5, 0.5). The
        // index table below relies on this numbering.
        for (int k = 0; k < 8; ++k)
            v.push_back({(k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f});
        // Two triangles per face, wound outwards.
        i = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    } else if (name == "Plane") {
        v = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
        i = {0, 2, 1, 1, 2, 3};
    } else if (name == "Quad") {
        v = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        i = {0, 2, 1, 1, 2, 3};
    }
}

}  // namespace

bool MeshCollider::Triangles(std::vector<Vec3>& v, std::vector<int>& i) const {
    // Authored vertices win over the primitive even when their indices are missing or bad; there
    // is no fallback to the primitive then.
    if (vertices.empty()) {
        Primitive(primitive, v, i);
    } else {
        v = vertices;
        i = indices;
    }
    if (v.empty() || i.empty() || i.size() % 3 != 0) return false;
    // BuildShape subscripts the vertices with these indices unchecked, so one bad index rejects
    // the whole mesh.
    for (int k : i)
        if (k < 0 || k >= static_cast<int>(v.size())) return false;
    // Vertices that no triangle uses are checked too, since the hull takes them all.
    for (Vec3 p : v)
        if (!Finite(p)) return false;
    return true;
}

BuiltShape MeshCollider::BuildShape(Vec3 scale, bool onDynamicBody) const {
    BuiltShape out;
    std::vector<Vec3> v;
    std::vector<int> idx;
    if (!Triangles(v, idx)) {
        Log::Warning("MeshCollider on '" + Object().Name() +
                     "' has no usable triangles: give vertices with indices (three per triangle, each below the vertex "
                     "count) or a primitive \"Cube\", \"Plane\" or \"Quad\"; it takes no part in the physics.");
        return out;
    }
    if (convex || onDynamicBody) {
        // Bullet moves no hollow triangle meshes; a dynamic body gets the hull.
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false skips updating the bounds per point; the call after the loop does it once.
        for (Vec3 p : v) hull->addPoint(ToBt(Scale(p, scale)), false);
        hull->recalcLocalAabb();
        out.shape = std::move(hull);
        return out;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    for (size_t k = 0; k + 2 < idx.size(); k += 3)
        mesh->addTriangle(ToBt(Scale(v[static_cast<size_t>(idx[k])], scale)),
                          ToBt(Scale(v[static_cast<size_t>(idx[k + 1])], scale)),
                          ToBt(Scale(v[static_cast<size_t>(idx[k + 2])], scale)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // The Bullet shape refers to this mesh instead of copying it, so both travel together in the
    // result. Moving the pointer leaves the mesh at the same address.
    out.mesh = std::move(mesh);
    return out;
}

// Covers the number of vertices and indices but not their values: moving one vertex in place
// leaves the key as it was and needs a Refresh().
uint64_t MeshCollider::ShapeKey() const {
    KeyMixer k;
    k.Add(Collider::ShapeKey())
        .Add(convex)
        .Add(static_cast<uint64_t>(vertices.size()))
        .Add(static_cast<uint64_t>(indices.size()));
    for (char c : primitive) k.Add(static_cast<uint64_t>(c));
    return k.h;
}

}  // namespace Quillway::Platform
