/*
 * Collects coloured, textured triangles in one vertex list, with a second list of batches that say
 * which run of vertices shares a texture and lighting flag. Ribbons and quads are both cut into
 * triangles that pass through Triangle, which extends the last batch or opens a new one. Shapes
 * therefore keep the order they were added in, and alternating textures costs a batch at each
 * switch. Clear empties both lists together, since batches index into the vertices.
 */
#include "platform/render/world_batch.h"

#include <algorithm>

namespace Quillway::Platform {

void WorldBatch::Clear() {
    vertices_.clear();
    batches_.clear();
}

void WorldBatch::Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Texture* texture, bool lit) {
    // Only the last batch is compared, so an earlier one with the same texture is not reopened;
    // its vertices would no longer be contiguous.
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().lit != lit)
        batches_.push_back({texture, lit, static_cast<int>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    batches_.back().count += 3;
}

void WorldBatch::AddRibbon(std::span<const Vec3> raw, float width, Color4 color, const Texture* texture, bool lit) {
    std::vector<Vec3>& pts = points_;
    pts.clear();
    for (Vec3 p : raw) {
        // Spacing is measured on the ground from the last kept point, so a point straight above it
        // is dropped and tiny steps add up until they count. This keeps every segment's flat
        // direction from being zero.
        Vec3 flat = pts.empty() ? Vec3{1, 0, 1} : Vec3{p.x - pts.back().x, 0, p.z - pts.back().z};
        if (pts.empty() || flat.SqrLength() > 1e-6f) pts.push_back(p);
    }
    if (pts.size() < 2 || width <= 0 || color.a <= 0) return;
    const Vec3 up{0, 1, 0};
    const float half = width * 0.5f;
    auto dirOf = [&](size_t i) { return Vec3{pts[i + 1].x - pts[i].x, 0, pts[i + 1].z - pts[i].z}.Normalized(); };
    std::vector<Vec3>&left = left_, &right = right_;
    left.resize(pts.size());
    right.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // The end points have one neighbouring segment, which serves as both the incoming and the
        // outgoing direction, giving a square end.
        Vec3 dIn = i > 0 ? dirOf(i - 1) : dirOf(0);
        Vec3 dOut = i + 1 < pts.size() ? dirOf(i) : dIn;
        Vec3 sideIn = Cross(up, dIn), side = Cross(up, (dIn + dOut).Normalized());
        if (side.SqrLength() < 1e-8f) side = sideIn;  // a full turn back
        // Mitre: keep the ribbon's width across the bend, limited at sharp corners.
        float k = std::max(0.35f, Dot(side, sideIn));
        // Dot(side, sideIn) is the cosine of half the bend. A right-angle bend gives 0.707, so the
        // offset becomes 1.41 half-widths; the 0.35 floor stops it at about 2.86.
        Vec3 off = side * (half / k);
        left[i] = pts[i] + off;
        right[i] = pts[i] - off;
    }
    float along = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // The texture's u coordinate counts ribbon widths, so the picture is not stretched by
        // segment length: a segment of 2 on a ribbon 0.5 wide advances u by 4.
        float next = along + Distance(pts[i], pts[i + 1]) / std::max(width, 1e-3f);
        Vertex l0{left[i], up, {along, 0}, color}, r0{right[i], up, {along, 1}, color};
        Vertex l1{left[i + 1], up, {next, 0}, color}, r1{right[i + 1], up, {next, 1}, color};
        Triangle(l0, r0, r1, texture, lit);
        Triangle(l0, r1, l1, texture, lit);
        along = next;
    }
}

void WorldBatch::AddQuad(Vec3 c, Vec3 right, Vec3 up, Vec2 size, Color4 color, const Texture* texture, bool lit) {
    if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
    Vec3 r = right * (size.x * 0.5f), u = up * (size.y * 0.5f);
    // With right = +x and up = +y the normal is -z, facing a viewer who looks along +z.
    Vec3 n = Cross(up, right).Normalized();
    // Texture v runs downwards: the bottom corners get 1 and the top corners 0.
    Vertex bl{c - r - u, n, {0, 1}, color}, br{c + r - u, n, {1, 1}, color};
    Vertex tr{c + r + u, n, {1, 0}, color}, tl{c - r + u, n, {0, 0}, color};
    Triangle(bl, br, tr, texture, lit);
    Triangle(bl, tr, tl, texture, lit);
}

}  // namespace Quillway::Platform
