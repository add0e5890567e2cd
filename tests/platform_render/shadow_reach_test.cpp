#include <gtest/gtest.h>

#include "platform/render/mat4.h"
#include "platform/render/shadow_reach.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

constexpr int kW = 540, kH = 960;
const Vec3 kLight = Vec3{0.35f, -0.8f, 0.45f}.Normalized();

// The game's kind of view: from above and behind, looking down at the origin.
Mat4 ViewProj() {
    const Vec3 eye{0, 12, -12};
    return Mat4::Perspective(60, static_cast<float>(kW) / kH, 0.3f, 200) *
           Mat4::View(eye, Quat::LookRotation((Vec3{} - eye).Normalized(), Vec3{0, 1, 0}));
}

Vec2 Pixel(Vec3 p) {
    const Mat4 m = ViewProj();
    float c[4];
    for (int row = 0; row < 4; ++row)
        c[row] = m.At(row, 0) * p.x + m.At(row, 1) * p.y + m.At(row, 2) * p.z + m.At(row, 3);
    return {(c[0] / c[3] * 0.5f + 0.5f) * kW, (c[1] / c[3] * 0.5f + 0.5f) * kH};
}

bool Marked(ShadowReach& reach, Vec2 p) {
    const std::vector<Vec2>& t = reach.Triangles();
    for (size_t i = 0; i + 5 < t.size(); i += 6)
        if (p.x >= t[i].x && p.x < t[i + 2].x && p.y >= t[i].y && p.y < t[i + 2].y) return true;
    return false;
}

// A unit box standing on the ground at (x, z): where its top's corners cast shadows on the ground.
struct Caster {
    float x, z;
};

TEST(ShadowReach, MarksWhereCastersShadowTheGroundAndNothingFarFromThem) {
    for (Caster c : {Caster{0, 0}, Caster{-4, 3}, Caster{5, 8}, Caster{2, -7}}) {
        ShadowReach reach;
        reach.Begin(kW, kH, ViewProj(), kLight, 0);
        reach.AddCaster({c.x - 0.5f, 0, c.z - 0.5f}, {c.x + 0.5f, 1, c.z + 0.5f}, 0.1f);
        ASSERT_FALSE(reach.Everywhere());
        for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) {
                const Vec3 top{c.x + dx, 1, c.z + dz};
                EXPECT_TRUE(Marked(reach, Pixel(top + kLight * (1 / -kLight.y)))) << c.x << ", " << c.z;
                EXPECT_TRUE(Marked(reach, Pixel(top)));
            }
        EXPECT_FALSE(Marked(reach, Pixel({c.x - 6, 0, c.z - 6}))) << c.x << ", " << c.z;
    }
}

TEST(ShadowReach, BoxesBehindTheCameraMarkOnlyWhatIsSeen) {
    ShadowReach reach;
    reach.Begin(kW, kH, ViewProj(), kLight, 0);
    reach.AddCaster({-1, 0, -30}, {1, 2, -20}, 0.1f);  // wholly behind
    EXPECT_TRUE(reach.Nowhere());
    // From behind the camera to well in front of it: marked up to its seen end, not everywhere.
    reach.AddCaster({-1, 0, -30}, {1, 1, 2}, 0.1f);
    EXPECT_FALSE(reach.Everywhere());
    EXPECT_TRUE(Marked(reach, Pixel({0, 0, 2})));
    EXPECT_FALSE(Marked(reach, Pixel({0, 0, 12})));
}

TEST(ShadowReach, ALowSunMarksEverything) {
    ShadowReach reach;
    reach.Begin(kW, kH, ViewProj(), Vec3{1, -0.05f, 0}.Normalized(), 0);
    EXPECT_TRUE(reach.Everywhere());
}

}  // namespace
