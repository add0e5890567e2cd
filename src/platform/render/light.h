#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/color4.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Scene;

// The scene's sun: a directional light shining along its object's forward axis, with the ambient
// light that fills the shadows. Without one the renderer uses a default warm sun from above.
class Light : public Behaviour {
public:
    Color4 color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 0.9f;
    Color4 ambient{0.5f, 0.55f, 0.64f, 1};
    bool castShadows = true;
    float shadowStrength = 0.55f;  // 0: no darkening, 1: only ambient in shadow

    Vec3 Direction() const;                  // unit vector the light travels along
    static Light* Main(const Scene& scene);  // the first active light, or nullptr

    static void Describe(TypeBuilder<Light>& t) {
        t.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("ambient", &Light::ambient);
        t.Field("castShadows", &Light::castShadows).Field("shadowStrength", &Light::shadowStrength);
    }
};

}  // namespace Quillway::Platform
