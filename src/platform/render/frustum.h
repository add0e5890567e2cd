#pragma once
#include <cmath>

#include "platform/math/vec3.h"
#include "platform/render/mat4.h"

namespace Quillway::Platform {

// The six planes of a view-projection's clip volume (GL's, z in -w..w), pointing inward, for
// culling: a sphere wholly outside one plane would be clipped away by the GL anyway, so dropping
// it changes no pixel.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProj) {
        for (int i = 0; i < 3; ++i) {
            SetPlane(2 * i, viewProj, i, 1.0f);
            SetPlane(2 * i + 1, viewProj, i, -1.0f);
        }
    }

    bool SphereOutside(Vec3 center, float radius) const {
        for (const Plane& p : planes_)
            if (p.n.x * center.x + p.n.y * center.y + p.n.z * center.z + p.d < -radius) return true;
        return false;
    }

private:
    struct Plane {
        Vec3 n;
        float d = 0;
    };
    // Row 3 plus or minus row `row`, normalised so that distances are in world units.
    void SetPlane(int index, const Mat4& m, int row, float sign) {
        Vec3 n{m.At(3, 0) + sign * m.At(row, 0), m.At(3, 1) + sign * m.At(row, 1), m.At(3, 2) + sign * m.At(row, 2)};
        float d = m.At(3, 3) + sign * m.At(row, 3);
        float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0) {
            n = {n.x / len, n.y / len, n.z / len};
            d /= len;
        }
        planes_[index] = {n, d};
    }
    Plane planes_[6];
};

}  // namespace Quillway::Platform
