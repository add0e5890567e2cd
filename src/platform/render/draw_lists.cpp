// The frame's draw lists: the meshes the camera and the sun see, sorted and gathered into instanced
// draws, their instances uploaded once a frame.
#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/render/frustum.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer_impl.h"

namespace Quillway::Platform {

namespace {

// Inverse-transpose of the upper 3x3 (up to scale), column-major, for normals.
void NormalMatrix(const Mat4& m, float out[9]) {
    float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    float s = det < 0 ? -1.0f : 1.0f;
    // Cofactor matrix C; the inverse transpose is C / det, and normals are normalised anyway.
    float cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * s;
}

// The largest factor by which the matrix stretches a length: bounds a sphere's radius.
float MaxStretch(const Mat4& m) {
    float best = 0;
    for (int c = 0; c < 3; ++c)
        best = std::max(best, m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
    return std::sqrt(best);
}

}  // namespace

// Sorts the visible meshes into the frame's lists, leaving out what the camera (or, for the shadow
// casters, the sun's camera) cannot see.
void Renderer::Gpu::Collect(Scene& scene, const FrameView& v, bool cull, RenderStats& stats) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    viewProj = v.viewProj;
    int order = 0;
    const Frustum seen(v.viewProj), lit(v.lightViewProj);
    scene.ForEach<MeshRenderer>(false, [&](MeshRenderer* m) {
        if (!m->visible) return;
        const Transform& t = m->GetTransform();
        Vec3 scale = t.LossyScale();
        Vec3 size = Scale(m->size, scale);
        const PrimitiveMesh* mesh =
            m->primitive == PrimitiveKind::Capsule
                ? &PrimitiveMesh::CapsuleOf(std::fabs(size.y) /
                                            std::max(1e-4f, std::max(std::fabs(size.x), std::fabs(size.z))))
                : &PrimitiveMesh::Of(m->primitive);
        Mat4 model = Mat4::TRS(t.Position(), t.Rotation(), scale) * Mat4::TRS(m->offset, Quat::Identity(), m->size);
        const GpuMesh& gm = Mesh(*mesh);
        Vec3 center = model.TransformPoint(gm.center);
        float radius = gm.radius * MaxStretch(model) * 1.01f + 1e-3f;
        MeshItem item{m, model, mesh, Distance(model.TransformPoint({}), v.eye), order++, radius};
        if (v.shadows && m->castShadows) {
            bool out = cull && lit.SphereOutside(center, radius);
            ++(out ? stats.shadow.culled : stats.shadow.drawn);
            if (!out) casters.push_back(item);
        }
        bool out = cull && seen.SphereOutside(center, radius);
        ++(out ? stats.main.culled : stats.main.drawn);
        if (out) return;
        const Material& mat = m->GetMaterial();
        (mat.transparent || mat.color.a < 1 ? transparent : opaque).push_back(item);
    });
    // Farthest first, for blending; the same order with culling on and off.
    SortFarthestFirst(transparent);
    instances.clear();
    Group(casters, true, true, casterGroups);
    Group(opaque, false, true, opaqueGroups);
    Group(transparent, false, false, transparentGroups);
    UploadInstances();
    if (v.shadows) FindShadowReach(v);
    stats.shadow.calls = static_cast<int>(casterGroups.size());
    stats.main.calls = static_cast<int>(opaqueGroups.size() + transparentGroups.size());
}

DrawGroup Renderer::Gpu::KindOf(const MeshItem& item, bool depthOnly) {
    DrawGroup g;
    g.mesh = item.mesh;
    if (depthOnly) return g;
    const Material& mat = item.r->GetMaterial();
    const GpuTexture& tex = Tex(mat.mainTexture);
    g.texture = tex.id;
    g.cutout = tex.cutout;
    g.white = tex.white;
    g.lit = !mat.unlit;
    g.receiveShadows = item.r->receiveShadows;
    return g;
}

// A new group of a kind that has a group already goes right after it (the index, or the end when
// the kind is new); the items' slots follow.
size_t Renderer::Gpu::InsertBesideItsKind(std::vector<DrawGroup>& groups, const DrawGroup& kind) {
    const auto twin = std::find_if(groups.begin(), groups.end(), [&](const DrawGroup& g) { return g.SameKind(kind); });
    if (twin == groups.end()) return groups.size();
    const auto at = static_cast<int>(twin - groups.begin()) + 1;
    groups.insert(groups.begin() + at, kind);
    for (int& s : slots) s += s >= at ? 1 : 0;
    return static_cast<size_t>(at);
}

// Gathers the items into instanced draws: with `merge` each item joins the first group of its
// kind, the backdrop's apart from the rest (opaque meshes, drawn group by group), otherwise only a
// run of neighbours of its kind (blending needs the order). A group's instances keep the items'
// order, and a kind's two groups sit where it first came: where opaque meshes meet in a plane,
// the first drawn wins, so the rest keep the order they had before the backdrop was apart.
void Renderer::Gpu::Group(const std::vector<MeshItem>& items, bool depthOnly, bool merge,
                          std::vector<DrawGroup>& groups) {
    groups.clear();
    slots.clear();
    for (const MeshItem& item : items) {
        DrawGroup kind = KindOf(item, depthOnly);
        kind.backdrop = merge && !depthOnly && item.radius >= kBackdropRadius;
        size_t i = groups.size();
        if (merge)
            i = static_cast<size_t>(
                std::find_if(groups.begin(), groups.end(), [&](const DrawGroup& g) { return g.SameDraw(kind); }) -
                groups.begin());
        else if (!groups.empty() && groups.back().SameDraw(kind))
            i = groups.size() - 1;
        if (i == groups.size() && merge) i = InsertBesideItsKind(groups, kind);
        if (i == groups.size()) groups.push_back(kind);
        ++groups[i].count;
        slots.push_back(static_cast<int>(i));
    }
    int next = static_cast<int>(instances.size());
    for (DrawGroup& g : groups) {
        g.first = next;
        next += g.count;
        g.count = 0;
    }
    instances.resize(static_cast<size_t>(next));
    for (size_t k = 0; k < items.size(); ++k) {
        DrawGroup& g = groups[static_cast<size_t>(slots[k])];
        Instance& in = instances[static_cast<size_t>(g.first + g.count++)];
        const MeshItem& item = items[k];
        std::copy_n(item.model.m, 16, in.model);
        if (depthOnly) continue;
        NormalMatrix(item.model, in.normal);
        const Color4 c = item.r->GetMaterial().color;
        in.tint[0] = c.r, in.tint[1] = c.g, in.tint[2] = c.b, in.tint[3] = c.a;
    }
}

void Renderer::Gpu::UploadInstances() {
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
}

std::vector<float> Renderer::LastMeshTriangles() const {
    std::vector<float> out;
    if (!gpu_) return out;
    for (const auto* list : {&gpu_->opaque, &gpu_->transparent})
        for (const MeshItem& item : *list) {
            Mat4 m = gpu_->viewProj * item.model;
            for (uint32_t i : item.mesh->indices) {
                Vec3 p = item.mesh->vertices[i].position;
                for (int row = 0; row < 4; ++row)
                    out.push_back(m.At(row, 0) * p.x + m.At(row, 1) * p.y + m.At(row, 2) * p.z + m.At(row, 3));
            }
        }
    return out;
}

}  // namespace Quillway::Platform
