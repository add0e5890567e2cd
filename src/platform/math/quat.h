#pragma once
#include <cmath>

#include "platform/math/vec3.h"

namespace Quillway {

// A rotation quaternion. Euler angles are degrees: x pitch, y yaw, z roll; a rotation built
// from Euler angles applies z about the z axis, then x about the x axis, then y about the y axis.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {}; }
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // The rotation that looks along forward with the given up; identity for a zero direction.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Spherical interpolation, the fraction clamped to [0, 1].
    static Quat Slerp(Quat a, Quat b, float t);
    static float Angle(Quat a, Quat b);  // degrees between two rotations

    // Euler angles in degrees, each read back in [0, 360).
    Vec3 EulerAngles() const;
    // Defined here so that the pose arithmetic of every frame is inlined (same operations).
    Quat Normalized() const {
        float len = std::sqrt(x * x + y * y + z * z + w * w);
        if (len < 1e-12f) return Identity();
        return {x / len, y / len, z / len, w / len};
    }
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    constexpr bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

}  // namespace Quillway
