#include "platform/render/shadow_reach.h"

#include <algorithm>
#include <cmath>

namespace Quillway::Platform {

void ShadowReach::Begin(int width, int height, const Mat4& viewProj, Vec3 lightDir, float lowestY) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    cols_ = (width_ + kCell - 1) / kCell;
    rows_ = (height_ + kCell - 1) / kCell;
    viewProj_ = viewProj;
    lightDir_ = lightDir;
    lowestY_ = lowestY;
    // A sun near the horizon sweeps shadows too far to bound them usefully.
    everywhere_ = lightDir.y > -0.1f;
    marked_ = 0;
    cells_.assign(static_cast<size_t>(cols_) * rows_, 0);
}

// The shadow falls on what lies behind the caster along the light, down to the lowest surface: the
// caster's box swept that far, grown by the filter's reach.
void ShadowReach::AddCaster(Vec3 lo, Vec3 hi, float reach) {
    if (everywhere_) return;
    const Vec3 sweep = lightDir_ * (std::max(0.0f, hi.y - lowestY_) / -lightDir_.y);
    const Vec3 grow{reach, reach, reach};
    MarkBox(
        Vec3{std::min(lo.x, lo.x + sweep.x), std::min(lo.y, lo.y + sweep.y), std::min(lo.z, lo.z + sweep.z)} - grow,
        Vec3{std::max(hi.x, hi.x + sweep.x), std::max(hi.y, hi.y + sweep.y), std::max(hi.z, hi.z + sweep.z)} + grow);
}

// Marks the cells under the box's picture: the bounds of its corners before the near plane and of
// the points where its edges cross it (the corners of the part the camera can see).
void ShadowReach::MarkBox(Vec3 lo, Vec3 hi) {
    float clip[8][4];  // x, y, w, and how far before the near plane (z + w)
    for (int k = 0; k < 8; ++k) {
        const Vec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        float c[4];
        for (int row = 0; row < 4; ++row)
            c[row] = viewProj_.At(row, 0) * p.x + viewProj_.At(row, 1) * p.y + viewProj_.At(row, 2) * p.z +
                     viewProj_.At(row, 3);
        clip[k][0] = c[0], clip[k][1] = c[1], clip[k][2] = c[3], clip[k][3] = c[2] + c[3];
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const auto add = [&](float x, float y, float w) {
        x0 = std::min(x0, x / w), x1 = std::max(x1, x / w);
        y0 = std::min(y0, y / w), y1 = std::max(y1, y / w);
    };
    for (int k = 0; k < 8; ++k) {
        const bool seen = clip[k][3] >= 0;
        if (seen) add(clip[k][0], clip[k][1], clip[k][2]);
        for (int bit : {1, 2, 4}) {  // the edges to the corners one step further along each axis
            const int e = k | bit;
            if (e == k || seen == (clip[e][3] >= 0)) continue;
            const float t = clip[k][3] / (clip[k][3] - clip[e][3]);
            const auto at = [&](int i) { return clip[k][i] + (clip[e][i] - clip[k][i]) * t; };
            add(at(0), at(1), std::max(at(2), 1e-6f));
        }
    }
    if (x0 > x1) return;  // wholly behind the camera
    // In pixels, a pixel wider for rounding.
    const auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
    const float fx0 = px(x0, width_) - 1, fx1 = px(x1, width_) + 1, fy0 = px(y0, height_) - 1,
                fy1 = px(y1, height_) + 1;
    if (fx1 < 0 || fy1 < 0 || fx0 > static_cast<float>(width_) || fy0 > static_cast<float>(height_)) return;
    const int c0 = std::clamp(static_cast<int>(std::floor(fx0 / kCell)), 0, cols_ - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor(fx1 / kCell)), 0, cols_ - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor(fy0 / kCell)), 0, rows_ - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor(fy1 / kCell)), 0, rows_ - 1);
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            uint8_t& cell = cells_[static_cast<size_t>(row) * cols_ + col];
            marked_ += cell ? 0 : 1;
            cell = 1;
        }
    if (marked_ == cols_ * rows_) everywhere_ = true;
}

const std::vector<Vec2>& ShadowReach::Triangles() {
    triangles_.clear();
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_;) {
            if (!cells_[static_cast<size_t>(row) * cols_ + col]) {
                ++col;
                continue;
            }
            const int first = col;
            while (col < cols_ && cells_[static_cast<size_t>(row) * cols_ + col]) ++col;
            const float x0 = static_cast<float>(first * kCell), x1 = static_cast<float>(std::min(col * kCell, width_));
            const float y0 = static_cast<float>(row * kCell),
                        y1 = static_cast<float>(std::min((row + 1) * kCell, height_));
            for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y0}, Vec2{x1, y1}, Vec2{x0, y1}})
                triangles_.push_back(p);
        }
    return triangles_;
}

}  // namespace Quillway::Platform
