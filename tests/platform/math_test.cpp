/*
 * Pins down the conventions of the math types with small worked values: rotation order and angle
 * ranges, clamping of fractions, tolerance in vector equality, and how layer lists become bit
 * masks.
 */
#include <gtest/gtest.h>

#include "platform/math/layer_bits.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"

using namespace Quillway;

namespace {
// Compares by component, because results that pass through sines and cosines are not exact.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, AppliesZThenXThenYAndReadsBackIn0To360) {
    // z first: a roll of 90 turns +x into +y; then a yaw of 90 leaves +y alone.
    ExpectNear(Quat::Euler(0, 90, 90) * Vec3::Right(), Vec3::Up());
    // x then y: pitch 90 turns forward into down, yaw cannot move down.
    ExpectNear(Quat::Euler(90, 45, 0) * Vec3::Forward(), Vec3::Down());
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}}, {{0, 370, 0}, {0, 10, 0}},
        {{45, 180, 0}, {45, 180, 0}}, {{0, -90, 0}, {0, 270, 0}},
    };
    for (auto& c : cases) {
        // Goes from angles to a rotation and back, so equal rotations come out in one form: -10
        // reads as 350, and 370 as 10.
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        ExpectNear(e, c.out);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
}

TEST(Rotations, LookRotationSlerpAndClampedFractions) {
    ExpectNear(Quat::LookRotation({1, 0, 0}).EulerAngles(), {0, 90, 0});
    ExpectNear(Quat::LookRotation({0, 0, -1}) * Vec3::Forward(), {0, 0, -1});
    Quat a = Quat::Euler(0, 0, 0), b = Quat::Euler(0, 90, 0);
    EXPECT_NEAR(Quat::Slerp(a, b, 0.5f).EulerAngles().y, 45.0f, 1e-3f);
    // Fractions outside 0 to 1 are clamped: 2 gives the end rotation and -1 the start.
    EXPECT_NEAR(Quat::Slerp(a, b, 2.0f).EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(Quat::Slerp(a, b, -1.0f).EulerAngles().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    // Takes the short way, 20 degrees up from 350, and does not wrap the result: halfway is 360,
    // not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0.0f);
    // The direct difference is 190; the shorter turn is 190 - 360 = -170.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 200), -170.0f);
}

TEST(Vectors, MoveTowardsAndEquality) {
    EXPECT_TRUE(Mathf::MoveTowards({0, 0, 0}, {0, 0, 3}, 1) == Vec3(0, 0, 1));
    Vec3 landed = Mathf::MoveTowards({0, 0, 0}, {0, 0, 0.5f}, 1);
    EXPECT_EQ(landed.z, 0.5f);  // lands exactly on a nearer target
    // Equality has a tolerance: a difference of about 0.000001 passes, one of 0.0001 does not.
    EXPECT_TRUE(Vec3(1, 1, 1) == Vec3(1, 1, 1.000001f));
    EXPECT_FALSE(Vec3(1, 1, 1) == Vec3(1, 1, 1.0001f));
}

TEST(Layers, ListToMaskUsesLowFiveBits) {
    int list[] = {7, 8, 6};
    // Bits 7, 8 and 6 give 128 + 256 + 64 = 448.
    EXPECT_EQ(LayerBits::FromList(list).value, 448u);
    int high[] = {32 + 9};
    // 41 keeps its low five bits, 41 - 32 = 9, so it sets bit 9.
    EXPECT_EQ(LayerBits::FromList(high).value, 1u << 9);
    EXPECT_EQ(LayerBits::FromList({}).value, 0u);
}
