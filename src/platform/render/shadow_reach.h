#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/render/mat4.h"

namespace Quillway::Platform {

// Where on the screen a shadow can fall on surfaces no lower than some height: cells of the screen
// that some caster's shadow may reach, from each caster's box swept along the light down to that
// height. Fragments elsewhere are lit by the sun whatever the shadow map holds, and
// need not read it. Errs only toward marking a cell.
class ShadowReach {
public:
    static constexpr int kCell = 16;  // pixels

    // Starts a frame: the screen, the camera's view-projection, the light's direction (pointing
    // down from the sun) and the lowest surface that receives shadows.
    void Begin(int width, int height, const Mat4& viewProj, Vec3 lightDir, float lowestY);
    // A caster's box in the world; `reach`: how far beyond its outline the shadow filter reads.
    void AddCaster(Vec3 lo, Vec3 hi, float reach);

    bool Everywhere() const { return everywhere_; }
    bool Nowhere() const { return !everywhere_ && marked_ == 0; }
    // The marked cells as triangles in window pixels (origin at the bottom left), one quad for each
    // run of marked cells in a row.
    const std::vector<Vec2>& Triangles();

private:
    void MarkBox(Vec3 lo, Vec3 hi);

    int width_ = 1, height_ = 1, cols_ = 1, rows_ = 1;
    Mat4 viewProj_;
    Vec3 lightDir_;
    float lowestY_ = 0;
    bool everywhere_ = false;
    int marked_ = 0;
    std::vector<uint8_t> cells_;
    std::vector<Vec2> triangles_;
};

}  // namespace Quillway::Platform
