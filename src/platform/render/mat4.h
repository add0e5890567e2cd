#pragma once
#include <cmath>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

// A 4x4 matrix in column-major order (as GL takes it), for the renderer's transforms.
// View space follows the camera: x right, y up, z forward (what Camera::WorldToScreenPoint uses).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(rr, k) * o.At(k, c);
                r.At(rr, c) = s;
            }
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
        float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
        float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
        float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
        return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }

    // Translation * rotation * scale.
    static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
        Mat4 r;
        Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
        r.At(0, 0) = ax.x * s.x;
        r.At(1, 0) = ax.y * s.x;
        r.At(2, 0) = ax.z * s.x;
        r.At(0, 1) = ay.x * s.y;
        r.At(1, 1) = ay.y * s.y;
        r.At(2, 1) = ay.z * s.y;
        r.At(0, 2) = az.x * s.z;
        r.At(1, 2) = az.y * s.z;
        r.At(2, 2) = az.z * s.z;
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }
    // World to view space of an eye at `eye` turned by `q` (looking along its +z).
    static Mat4 View(Vec3 eye, Quat q) {
        Mat4 r;
        Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
        r.At(0, 0) = ax.x;
        r.At(0, 1) = ax.y;
        r.At(0, 2) = ax.z;
        r.At(0, 3) = -Dot(ax, eye);
        r.At(1, 0) = ay.x;
        r.At(1, 1) = ay.y;
        r.At(1, 2) = ay.z;
        r.At(1, 3) = -Dot(ay, eye);
        r.At(2, 0) = az.x;
        r.At(2, 1) = az.y;
        r.At(2, 2) = az.z;
        r.At(2, 3) = -Dot(az, eye);
        return r;
    }
    // Perspective projection of view space (z forward) to GL clip space.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Mat4 r;
        float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        r.At(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        r.At(2, 3) = -2.0f * farZ * nearZ / (farZ - nearZ);
        r.At(3, 2) = 1;
        r.At(3, 3) = 0;
        return r;
    }
    // Orthographic projection of view space (z forward) to GL clip space.
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
        Mat4 r;
        r.At(0, 0) = 2 / (right - left);
        r.At(1, 1) = 2 / (top - bottom);
        r.At(2, 2) = 2 / (farZ - nearZ);
        r.At(0, 3) = -(right + left) / (right - left);
        r.At(1, 3) = -(top + bottom) / (top - bottom);
        r.At(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
};

}  // namespace Quillway::Platform
