#pragma once
#include <span>
#include <vector>

#include "platform/math/color4.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Texture;

// Geometry built anew each drawn frame in world space: line ribbons, sprites and particles.
// Consecutive shapes with the same texture and flags share one draw call. CPU only.
class WorldBatch {
public:
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        Vec2 uv;
        Color4 color;
    };
    struct Batch {
        const Texture* texture;
        bool lit;
        int first;
        int count;
    };

    // A flat ribbon along the points, lying in the ground plane (facing up), mitred at the bends.
    // Points closer than 1 mm to the previous one are skipped.
    void AddRibbon(std::span<const Vec3> points, float width, Color4 color, const Texture* texture, bool lit);
    // A rectangle centred on `centre`, spanned by the unit vectors right and up.
    void AddQuad(Vec3 centre, Vec3 right, Vec3 up, Vec2 size, Color4 color, const Texture* texture, bool lit = false);

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    void Clear();

private:
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Texture* texture, bool lit);

    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Vec3> points_, left_, right_;  // a ribbon's, kept for their room
};

}  // namespace Quillway::Platform
