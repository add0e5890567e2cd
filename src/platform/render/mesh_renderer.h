#pragma once
#include "platform/math/vec3.h"
#include "platform/render/renderable.h"

namespace Quillway::Platform {

// The low-poly shapes the game is built from. Each fills a box of `size` centred on the object
// (plus `offset`), in the object's local axes.
enum class PrimitiveKind {
    Box = 0,
    Sphere = 1,
    Capsule = 2,   // along y; the caps' radius is half the smaller of size.x and size.z
    Cylinder = 3,  // along y
    Plane = 4,     // flat in x/z, facing up (size.y is ignored)
    Quad = 5,      // flat in x/y, facing -z: turned by Euler (90, 0, 0) it lies on the ground facing up
    Cone = 6,      // along y, tip at the top
    Wedge = 7,     // a ramp: full height at -z, zero at +z
};

// Draws one primitive shape with a material, lit by the scene's light.
class MeshRenderer : public Renderable {
public:
    PrimitiveKind primitive = PrimitiveKind::Box;
    Vec3 size{1, 1, 1};
    Vec3 offset{0, 0, 0};
    bool castShadows = true;
    bool receiveShadows = true;

    static void Describe(TypeBuilder<MeshRenderer>& t) {
        t.Base<Renderable>();
        t.Field("primitive", &MeshRenderer::primitive).Field("size", &MeshRenderer::size);
        t.Field("offset", &MeshRenderer::offset).Field("castShadows", &MeshRenderer::castShadows);
        t.Field("receiveShadows", &MeshRenderer::receiveShadows);
    }
};

}  // namespace Quillway::Platform
