/*
 * Turns one collider into world-space triangles by testing for each supported shape in turn. Boxes
 * and meshes are first built in the object's space and then moved vertex by vertex through its
 * transform, while spheres and capsules are measured in world units and added directly. A collider
 * of another kind adds nothing and returns false.
 */
#include "platform/nav/collider_nav_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"

namespace Quillway::Platform {

bool ColliderNavGeometry::Append(const Collider& collider, NavMeshGeometry& out) {
    const Transform& t = collider.GetTransform();
    const Quat rotation = t.Rotation();
    const Vec3 scale = t.LossyScale();
    const Vec3 absScale{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // The physics places shapes at the transformed centre, turned and scaled with the object.
    auto world = [&](Vec3 local) { return t.TransformPoint(local); };
    // Transforming finished vertices, not just a centre and size, carries rotation and uneven
    // scale into the triangles.
    auto appendLocal = [&](NavMeshGeometry local) {
        for (Vec3& v : local.vertices) v = world(v);
        out.Append(local);
    };

    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        NavMeshGeometry local;
        local.AddBox(box->center, box->size * 0.5f);
        appendLocal(std::move(local));
        return true;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere stays round under uneven scale, so the largest axis decides: radius 0.5 at
        // scale (1, 3, 2) becomes 1.5.
        float r = sphere->radius * std::max({absScale.x, absScale.y, absScale.z});
        // Written as a negation so that a NaN radius is refused along with zero and negative ones.
        if (!(r > 0)) return false;
        Vec3 c = world(sphere->center);
        out.AddCapsule(c, c, r);
        return true;
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        int axis = std::clamp(capsule->direction, 0, 2);
        float along = absScale[axis];
        float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
        float r = capsule->radius * across;
        if (!(r > 0)) return false;
        // The height includes both caps. Height 2 and radius 0.5 along y at scale (1, 2, 1) give 2
        // * 2 * 0.5 - 0.5 = 1.5; a capsule shorter than its caps is held at 0 and becomes a
        // sphere.
        float halfSegment = std::max(0.0f, capsule->height * along * 0.5f - r);
        Vec3 localAxis{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
        Vec3 dir = rotation * localAxis;
        Vec3 c = world(capsule->center);
        out.AddCapsule(c - dir * halfSegment, c + dir * halfSegment, r);
        return true;
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        std::vector<Vec3> v;
        std::vector<int> i;
        if (!mesh->Triangles(v, i)) return false;
        NavMeshGeometry local;
        local.AddMesh(v, i, mesh->center, Quat::Identity(), Vec3::One());
        appendLocal(std::move(local));
        return true;
    }
    return false;
}

}  // namespace Quillway::Platform
